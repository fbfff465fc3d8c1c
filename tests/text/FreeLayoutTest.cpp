#include "text/FreeLayout.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <iterator>

using namespace vardelm;

namespace {

struct LayoutCase {
    Real value;
    const char* text;
};

void expectLayouts(const LayoutCase* begin, const LayoutCase* end) {
    for (const LayoutCase* c = begin; c != end; ++c)
        EXPECT_EQ(freeLayout(c->value), c->text) << std::hexfloat << c->value;
}

TEST(FreeLayout, WritesFixedAndExponentForms) {
    const LayoutCase cases[] = {
        {1.0f, " 1"},
        {25.0f, " 25"},
        {-2.5f, "-2.5"},
        {0.5f, " .5"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {0.0000001f, " .0000001"},
        {0.00000015f, " 1.5E-07"},
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {100.0f, " 100"},
        {1000000.0f, " 1000000"},
        {10000000.0f, " 1E+07"},
        {-10000000.0f, "-1E+07"},
        {0.1f, " .1"},
        {0.1234567f, " .1234567"},
        {0.01234567f, " 1.234567E-02"},
        {0.00000012f, " 1.2E-07"},
        {123.456f, " 123.456"},
        {-0.375f, "-.375"},
        {1.5e10f, " 1.5E+10"},
        {FLT_MAX, " 3.402823E+38"},
        {-FLT_MAX, "-3.402823E+38"},
        {FLT_MIN, " 1.175494E-38"},
        {0x1p-149f, " 1.401298E-45"},
    };
    expectLayouts(std::begin(cases), std::end(cases));
}

TEST(FreeLayout, RoundsHalfUpOnTheEighthDigitOfTheExactValue) {
    const LayoutCase cases[] = {
        // Exact halves round up, whether the seventh digit is odd or even.
        {1234567.5f, " 1234568"},
        {1234568.5f, " 1234569"},
        {-1234568.5f, "-1234569"},
        {1234567.25f, " 1234567"},
        // Carries through every digit into a new power of ten.
        {9999999.5f, " 1E+07"},  // stored as 10000000
        {0.01f, " .01"},         // stored as 0.0099999997764825...
        {9.999999747378752e-05f, " .0001"},
        {99999997952.0f, " 1E+11"},
        // Stored as 1.00000047683715820...: the eighth digit is 4, and the
        // digits after it must not lift it to 5.
        {1.0000004768371582f, " 1"},
    };
    expectLayouts(std::begin(cases), std::end(cases));
}

}  // namespace
