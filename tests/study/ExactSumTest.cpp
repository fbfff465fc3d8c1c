// Deviations as fixed-point integers: rounded to the nearest unit of 2^-61,
// halves away from 0, as the C library's llround rounds the scaled value.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "companion/study/ExactSum.h"

using namespace vardelm;

namespace {

TEST(ExactSum, FixedPointRoundsAsLlround) {
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 1.9999999999999998, -1.9999999999999998, 0x1p-62, -0x1p-62,
                                  3 * 0x1p-62, -3 * 0x1p-62, 5 * 0x1p-62, 0x1p-63, 0x1.8p-62, 4.9e-324, -4.9e-324,
                                  0x1p-10 + 0x1p-62, 0x1.fffffffffffffp-9, 0.1, -0.7};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> deviation(-2.0, 2.0);
    std::uniform_int_distribution<int> power(-70, 0);
    for (int k = 0; k < 20000; ++k) values.push_back(std::ldexp(deviation(random), power(random)));
    for (const double z : values)
        EXPECT_EQ(fixedPoint(z), std::llround(std::ldexp(z, kFixedPointBits))) << std::hexfloat << z;
}

}  // namespace
