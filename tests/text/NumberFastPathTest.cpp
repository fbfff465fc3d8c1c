// The number syntax turns most decimal texts into a double with one IEEE
// multiplication or division (a mantissa of at most 2^53 and a power of ten
// of at most 22, both exact), and every other text through the correctly
// rounding text conversion. On random texts on both sides of that border
// the double must be the correctly rounded value of the digits read.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include "text/NumberSyntax.h"

using namespace vardelm;

namespace {

// The correctly rounded double of a decimal text in the form from_chars
// reads ("-", digits, ".", digits, "e", sign, digits).
double correctlyRounded(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

struct RandomText {
    std::mt19937_64 random;

    int upTo(const int low, const int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // Up to 18 significant digits (the syntax reads no more), leading zeros
    // now and then, a point anywhere, and an exponent that puts the power of
    // ten on either side of 22.
    std::string next() {
        std::string text = upTo(0, 3) == 0 ? "-" : "";
        const int zeros = upTo(0, 4) == 0 ? upTo(1, 3) : 0;
        const int digits = upTo(1, 18);
        std::string mantissa(static_cast<std::size_t>(zeros), '0');
        for (int k = 0; k < digits; ++k) mantissa += static_cast<char>('0' + (k == 0 ? upTo(1, 9) : upTo(0, 9)));
        const int point = upTo(0, static_cast<int>(mantissa.size()));
        text += mantissa.substr(0, static_cast<std::size_t>(point)) + "." +
                mantissa.substr(static_cast<std::size_t>(point));
        if (upTo(0, 3) != 0) text += "e" + std::to_string(upTo(-40, 40));
        return text;
    }
};

TEST(NumberFastPath, GivesTheCorrectlyRoundedDoubleOnBothSidesOfItsLimits) {
    RandomText random{std::mt19937_64(20261222)};
    for (int k = 0; k < 200000; ++k) {
        const std::string text = random.next();
        const double expected = correctlyRounded(text);
        const double actual = scanNumber(text).value;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected)) << text;
    }
}

TEST(NumberFastPath, GivesTheCorrectlyRoundedDoubleAtItsLimits) {
    // 2^53 and its neighbours, ties between two doubles, and powers of ten
    // at 22 and 23.
    for (const char* text :
         {"9007199254740992", "9007199254740993", "9007199254740994", "9007199254740995", "900719925474099.3e1", "1e22",
          "1e23", "9007199254740991e22", "9007199254740991e23", "9007199254740993e-22", "123456789012345678e-22",
          "1e-22", "1e-23", "4.9406564584124654e-324", "1.7976931348623157e308", "0.1", "0.3",
          "2.2250738585072014e-308"}) {
        const double expected = correctlyRounded(text);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(scanNumber(text).value), std::bit_cast<std::uint64_t>(expected)) << text;
    }
}

}  // namespace
