// The distance matrix as text: every number read back by the program's own
// number syntax is the double that was written, and rows stand one a line.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "classic/output/DistanceMatrixText.h"
#include "text/NumberSyntax.h"

using namespace vardelm;

namespace {

TEST(DistanceMatrixText, NumbersReadBackExactly) {
    std::mt19937_64 bits(7);
    std::vector<double> values = {0.0, 1.0, 0.1, 1e-300, 5e-324, 1.7976931348623157e308, 123456789012345680.0, 0.35};
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = std::ldexp(static_cast<double>(bits() >> 11), -53);
        values.push_back(std::ldexp(mantissa, static_cast<int>(bits() % 200) - 100));
    }
    for (const double v : values) {
        const std::string text = shortestDecimal(v);
        EXPECT_EQ(scanNumber(text).value, v) << text;
    }
}

TEST(DistanceMatrixText, OneRowALine) {
    EXPECT_EQ(distanceMatrixText(2, {0, 0.25, 0.25, 0}), "0 0.25\n0.25 0\n");
    EXPECT_EQ(distanceMatrixText(2, {0, 1e-7, 1e-7, 0}), "0 1E-07\n1E-07 0\n");
}

}  // namespace
