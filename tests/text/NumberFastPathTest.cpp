// The number syntax turns most decimal texts into a double with one IEEE
// multiplication or division (a mantissa of at most 2^53 and a power of ten
// of at most 22, both exact), and every other text through the correctly
// rounding text conversion. On random texts on both sides of that border
// the double must be the correctly rounded value of the digits read.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The short form read directly against the general scan: every text it
// takes must give the very double the general scan gives.
void expectSameAsTheGeneralScan(const std::string& text) {
    double value = 0;
    if (!scanShortNumber(text, value)) return;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(scanNumber(text).value)) << text;
}

TEST(NumberFastPath, TheShortFormGivesWhatTheGeneralScanGives) {
    // Every sign and every text of up to 7 digits from 0, 1, 5 and 9 with
    // the point anywhere or nowhere.
    const char digits[] = {'0', '1', '5', '9'};
    for (const char* sign : {"", "+", "-"})
        for (int length = 0; length <= 7; ++length) {
            int count = 1;
            for (int k = 0; k < length; ++k) count *= 4;
            for (int code = 0; code < count; ++code) {
                std::string body;
                for (int k = 0, rest = code; k < length; ++k, rest /= 4) body += digits[rest % 4];
                expectSameAsTheGeneralScan(sign + body);
                for (int point = 0; point <= length; ++point)
                    expectSameAsTheGeneralScan(sign + body.substr(0, static_cast<std::size_t>(point)) + "." +
                                               body.substr(static_cast<std::size_t>(point)));
            }
        }
    // The limits of the form, and texts next to it that it must leave alone.
    for (const char* text : {"999999999999999",
                             "9999999999999999",
                             "0.000000000000000000001",
                             "0.0000000000000000000001",
                             "0.00000000000000000000001",
                             "000000000000000000000000123.25",
                             "123456789.012345",
                             "1234567890.123456",
                             "1e5",
                             "1.2.3",
                             "5%",
                             "5!",
                             "&H1F",
                             " 5",
                             "5 ",
                             "1,2",
                             "\t5",
                             "-",
                             "+",
                             ".",
                             "",
                             "--5",
                             "+-5",
                             "5-",
                             "1.5D3",
                             "0.1",
                             "-0",
                             "-0.000",
                             "3.4028236e38",
                             "340282356779733661637539395458142568448.0"})
        expectSameAsTheGeneralScan(text);
    // Digits beyond the 255 characters the general scan looks at.
    for (const std::size_t zeros : {252u, 253u, 254u, 255u, 400u}) {
        expectSameAsTheGeneralScan(std::string(zeros, '0') + "278");
        expectSameAsTheGeneralScan("-0." + std::string(zeros, '0') + "5");
    }
    // Random texts of up to 24 digits.
    std::mt19937_64 random(20261223);
    for (int k = 0; k < 100000; ++k) {
        std::string text = random() % 3 == 0 ? "-" : "";
        const int length = static_cast<int>(random() % 25);
        for (int d = 0; d < length; ++d) text += static_cast<char>('0' + random() % 10);
        if (random() % 4 != 0) text.insert(text.size() - random() % (static_cast<std::size_t>(length) + 1), ".");
        expectSameAsTheGeneralScan(text);
    }
    // The seeds of the number syntax fuzz target.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(VARDELM_SOURCE_DIR) + "/tests/fuzz/corpus/number_syntax")) {
        std::ifstream in(entry.path(), std::ios::binary);
        expectSameAsTheGeneralScan(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // The common forms of the input files are taken.
    double value = 0;
    for (const char* text : {"0", "12.5", "-3.75", "10.199313", ".5", "5.", "+7", "999999999999999"})
        EXPECT_TRUE(scanShortNumber(text, value)) << text;
}

}  // namespace

// The short form at the start of a longer text, as the input files hand it
// over: it must stop right after the form's characters, whatever follows and
// however much follows, with the general scan's double for them, and refuse
// just the texts that scanShortNumber refuses.
void expectStopsAfter(const std::string& number, const std::string& after) {
    const std::string text = number + after;
    double value = 0;
    const char* const stop = scanShortForm(text.data(), text.data() + text.size(), value);
    double whole = 0;
    if (!scanShortNumber(number, whole)) {
        ASSERT_EQ(stop, nullptr) << number << " then " << after;
        return;
    }
    ASSERT_EQ(stop, text.data() + number.size()) << number << " then " << after;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(scanNumber(number).value))
        << number << " then " << after;
}

TEST(NumberFastPath, TheShortFormStopsWhereItsCharactersEnd) {
    // What may follow: a separator, a letter, a second point or sign, a NUL,
    // a byte above 127, a character next to the digits in the code table,
    // with nothing, a little or much behind it.
    const std::string stops[] = {" ", ",", "\r\n", "e5", ".", "-", "+", std::string(1, '\0'), "\xB0", "/", ":", "%"};
    std::vector<std::string> afters;
    for (const std::string& stop : stops)
        for (const char* rest : {"", "1", "1234567", "12345678901234567890"}) afters.push_back(stop + rest);
    afters.push_back("");
    std::mt19937_64 random(20261224);
    std::vector<std::string> numbers = {"0",
                                        "7",
                                        "10.199313",
                                        "10.8816",
                                        "-3.75",
                                        "0.000000",
                                        "+.5",
                                        "5.",
                                        ".",
                                        "-",
                                        "",
                                        "12345678",
                                        "123456789012345",
                                        "1234567890123456",
                                        "0.0000000000000000000001",
                                        "00000000000000000000000000000000000012.5"};
    for (int k = 0; k < 3000; ++k) {
        std::string number = random() % 4 == 0 ? "-" : "";
        const int length = static_cast<int>(random() % 20);
        for (int d = 0; d < length; ++d) number += static_cast<char>('0' + random() % 10);
        if (random() % 4 != 0) number.insert(number.size() - random() % (static_cast<std::size_t>(length) + 1), ".");
        numbers.push_back(number);
    }
    for (const std::string& number : numbers)
        for (const std::string& after : afters) {
            // A point continues a number without one, a sign an empty one.
            const bool continues = (!after.empty() && after[0] == '.' && number.find('.') == std::string::npos) ||
                                   (number.empty() && !after.empty() && (after[0] == '-' || after[0] == '+'));
            if (!continues) expectStopsAfter(number, after);
        }
}
