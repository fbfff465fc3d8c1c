/*
 * Checks three ways of turning text into numbers against tables of exact results. The lenient
 * scanNumber takes the longest number at a position and ignores what follows, toReal narrows its
 * double to a Real, and the strict readDecimal accepts a text only if the whole of it is one
 * decimal number. Most tables run through failureOf, which yields 0 when the call succeeds and the
 * failure number otherwise, so one loop can cover good and failing texts. Results are compared by
 * their bits, which makes the sign of zero and the last binary digit count. A final randomized
 * test compares readDecimal with strtod.
 */
#include "text/NumberSyntax.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "support/Failures.h"

using namespace vardelm;

namespace {

// Bit equality, so that -0 and +0 differ and no rounding slack hides a fault.
::testing::AssertionResult sameDouble(const double actual, const double expected) {
    if (std::bit_cast<std::uint64_t>(actual) == std::bit_cast<std::uint64_t>(expected))
        return ::testing::AssertionSuccess();
    // Hexadecimal output shows each bit of the fraction, so two values that differ only in the
    // last place do not print alike.
    return ::testing::AssertionFailure() << std::hexfloat << actual << " instead of " << expected;
}

::testing::AssertionResult sameReal(const Real actual, const Real expected) {
    // The cast compiles only while Real has exactly 32 bits.
    if (std::bit_cast<std::uint32_t>(actual) == std::bit_cast<std::uint32_t>(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << actual << " instead of " << expected;
}

// The text is a view and owns nothing, so a string built at run time must outlive the table that
// refers to it. The view also carries its length, so a text may contain a NUL.
struct ValueCase {
    std::string_view text;
    double value;
};

void expectValues(const ValueCase* begin, const ValueCase* end) {
    for (const ValueCase* c = begin; c != end; ++c) {
        // Many rows expect 0, which is also what value holds when scanNumber fails before the
        // assignment. The separate check that the failure is 0 keeps such a row from passing by
        // accident.
        double value = 0;
        const int failure = failureOf([&] { value = scanNumber(c->text).value; });
        EXPECT_EQ(failure, 0) << "\"" << c->text << "\"";
        EXPECT_TRUE(sameDouble(value, c->value)) << "\"" << c->text << "\"";
    }
}

// In "1.5\n2.5" the line feed is skipped, so the digits run on to 1.52 until the second point ends
// the number. 1E39 and 1E-50 lie outside the range of a Real but are plain doubles here, because
// narrowing is left to toReal.
TEST(NumberSyntax, ReadsTheItemsOfTheInputFiles) {
    // Item texts as the file reader hands them over: a LF or a tab inside an
    // item is no separator, and whatever follows the number is ignored.
    const ValueCase cases[] = {
        {"1", 1},           {"12abc", 12},      {"abc", 0},    {"\"5\"", 0},     {"1.2.3", 1.2},
        {".5", 0.5},        {"5.", 5},          {"+5", 5},     {"-", 0},         {"000", 0},
        {"1e3", 1000},      {"1D-2", 0.01},     {"2.5E", 2.5}, {"1E-50", 1e-50}, {"1E39", 1e39},
        {"1\n2\n", 12},     {"1.5\n2.5", 1.52}, {"1\t2", 12},  {"\t7", 7},       {"", 0},
        {"&H1F", 31},       {"&h1f", 31},       {"&O17", 15},  {"&17", 15},      {"&HFFFF", -1},
        {"&HFFFF&", 65535}, {"&H", 0},          {"5%", 5},     {"5!", 5},        {"5#", 5},
    };
    expectValues(std::begin(cases), std::end(cases));
}

// Blanks and CRs vanish even between a sign, the digits and the exponent: " 1 . 5 E + 2" reads as
// 1.5E+2, which is 150. A comma or a second sign ends the number instead, and an exponent without
// digits, as in "1e+", counts as 0.
TEST(NumberSyntax, IgnoresSpacingInsideADecimalNumber) {
    const ValueCase cases[] = {
        {"1 2", 12},     {"- 5", -5},      {" 1 . 5 E + 2", 150},
        {"1\r2", 12},    {"\r\n\t 3", 3},  {"2 5 %", 25},
        {"1,2", 1},      {"1+2", 1},       {"1-2", 1},
        {"1e+", 1},      {"1 e - 1", 0.1}, {"1d2", 100},
        {"-.25", -0.25},
    };
    expectValues(std::begin(cases), std::end(cases));
}

// The sign is dropped only when no nonzero digit was read. A nonzero number that underflows keeps
// it, as the -1E-400 row of the range test shows. A zero mantissa also cannot overflow, however
// large its exponent.
TEST(NumberSyntax, ZeroMantissaReadsAsPositiveZero) {
    const ValueCase cases[] = {
        {"-", 0}, {"-0", 0}, {"-0.000", 0}, {"-E5", 0}, {"0E99999", 0}, {"-.", 0}, {"+", 0},
    };
    expectValues(std::begin(cases), std::end(cases));
}

// Digits after the 18th are cut, not rounded, but those before the point still scale the result:
// 1234567890123456789 becomes 123456789012345678 times 10. In the 255-digit row the 18 digits kept
// are about 1.11E17, and the 237 dropped ones raise that to 1.11E254.
TEST(NumberSyntax, UsesTheFirstEighteenDigitsWithoutRounding) {
    const ValueCase cases[] = {
        // Leading zeros, before or after the point, are not among the 18.
        {"0000000000000000000001.5", 1.5},
        {"0.0000000000000000000012345678901234567899", 1.23456789012345678e-21},
        // A dropped digit before the point still counts as a power of ten.
        {"1234567890123456789", 1234567890123456780.0},
        {"1234567890123456789.9", 1234567890123456780.0},
        {"0.1234567890123456789", 0.123456789012345678},
        // The 19th digit would lift this value over the midpoint between 1
        // and the next double; cut off, it stays below and reads as 1.
        {"1.0000000000000001111", 1.0},
        {"1.00000000000000012", 0x1.0000000000001p0},
        // 255 digits: 18 used, 237 dropped before the point.
        {std::string_view("111111111111111111111111111111111111111111111111111111111111111111111111111111"
                          "111111111111111111111111111111111111111111111111111111111111111111111111111111"
                          "111111111111111111111111111111111111111111111111111111111111111111111111111111"
                          "111111111111111111111"),
         1.11111111111111111e254},
    };
    expectValues(std::begin(cases), std::end(cases));
}

TEST(NumberSyntax, RoundsToTheNearestDoubleAtTheEdgesOfItsRange) {
    const ValueCase cases[] = {
        {"1.79769313486231570E308", DBL_MAX},
        // Below the midpoint 2^1024 - 2^970 (1.797693134862315807...E308).
        {"1.79769313486231580E308", DBL_MAX},
        {"4.9406564584124654E-324", 0x1p-1074},
        // Just above and just below half the smallest subnormal.
        {"2.4703282292062328E-324", 0x1p-1074},
        {"2.4703282292062327E-324", 0},
        {"-2.4703282292062327E-324", -0.0},
        {"-1E-400", -0.0},
        {"1E-99999", 0},
        {"-1E-99999", -0.0},
        {"2.2250738585072011E-308", 0x0.fffffffffffffp-1022},
        {"2.2250738585072012E-308", 0x1p-1022},
        {"123456789012345678E-330", 1.23456789012345678e-313},
        // Zeros skipped after the point still move the point.
        {"0.0001E312", 1e308},
        // Fast-path edges: exact mantissa and exact powers of ten.
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740995", 9007199254740996.0},
        {"123456789012345678", 123456789012345678.0},
        {"1E22", 1e22},
        {"1E23", 1e23},
        {"3E-23", 3e-23},
        {"0.1", 0.1},
        {"0.3", 0.3},
    };
    expectValues(std::begin(cases), std::end(cases));
}

// The row with 200 zeros has 18 digits, then 200 + 91 further powers of ten, so it equals
// 1.79769313486231581E308, just past the overflow midpoint. Neither its length nor its exponent
// alone shows that. Base forms overflow once they need more than 32 bits: &O40000000000 is 4 *
// 8^10 = 2^32.
TEST(NumberSyntax, FailsWithOverflowWhenTheDoubleWouldBeInfinite) {
    const std::string cases[] = {
        "1.5E+400",
        "1.79769313486231581E308",
        "-1.79769313486231581E308",
        "1E99999",
        "1E309",
        "179769313486231581" + std::string(200, '0') + "E91",
        "&H100000000",
        "&H-80000001",
        "&HFFFFFFFFF",
        "&O40000000000",
        "&H000000001FFFFFFFF",
    };
    for (const std::string& text : cases) EXPECT_EQ(failureOf([&] { scanNumber(text); }), 6) << "\"" << text << "\"";
}

// The value, not the count of digits, chooses the width, so leading zeros do not matter. Without a
// sign or an & mark, values up to &HFFFF are read as signed 16-bit numbers, giving -32768 for
// &H8000, and larger ones as signed 32-bit numbers. A trailing & forces 32 bits, so &HFFFF& is
// 65535. A minus applies to the plain magnitude: &H-FFFF is -65535, not 1.
TEST(NumberSyntax, ReadsBaseFormsAsSixteenOrThirtyTwoBitNumbers) {
    const ValueCase cases[] = {
        {"&H7FFF", 32767},
        {"&H8000", -32768},
        {"&HFFFF", -1},
        {"&H10000", 65536},
        {"&H7FFFFFFF", 2147483647},
        {"&H80000000", -2147483648.0},
        {"&HFFFFFFFF", -1},
        {"&H00000000000000FFFF", -1},
        {"&HFFFF&", 65535},
        {"&HFFFFFFFF&", -1},
        {"&H8000%", -32768},
        {"&HFFFF!", -1},
        {"&O177777", -1},
        {"&O200000", 65536},
        {"&o17", 15},
        {"&777", 511},
        {"&H-1", -1},
        {"&H+1F", 31},
        {"&H-8000", -32768},
        {"&H-FFFF", -65535},
        {"&H-80000000", -2147483648.0},
        {"&H-0", 0},
        {"&", 0},
        {"&8", 0},
        {"&H1G", 1},
        {"&HABCDEF", 11259375},
        // Nothing is ignored inside a base form.
        {"&H 1", 0},
        {"&H1 2", 1},
        {"& H1", 0},
    };
    expectValues(std::begin(cases), std::end(cases));
}

// A % needs a whole number in the 16-bit range and a & one in the 32-bit range, otherwise the scan
// fails with 13. The written form counts too: "5.%" and "1E2%" fail although their values are
// whole, because of the point and the exponent. A mark without any digits before it, as in "%" or
// "-%", does not fail.
TEST(NumberSyntax, TypeMarksMustSuitTheNumber) {
    struct MarkCase {
        std::string_view text;
        int failure;
    };
    const MarkCase cases[] = {
        {"5.5%", 13},
        {"70000%", 13},
        {"1E2%", 13},
        {"5.%", 13},
        {"32768%", 13},
        {"-32769%", 13},
        {"32767%", 0},
        {"-32768%", 0},
        {"2147483648&", 13},
        {"-2147483649&", 13},
        {"2147483647&", 0},
        {"-2147483648&", 0},
        {"1D0&", 13},
        {"1234567890123456789%", 13},
        {"&H10000%", 13},
        {"&H-8001%", 13},
        {"%", 0},
        {"-%", 0},
        {"1.5!", 0},
        {"1E300#", 0},
        {"1.5 %", 13},
        {"12 %", 0},
        {".%", 13},
        {"&HFFFFFFFF&", 0},
    };
    // Only the failure number is compared here; the value is discarded.
    for (const MarkCase& c : cases)
        EXPECT_EQ(failureOf([&] { scanNumber(c.text); }), c.failure) << "\"" << c.text << "\"";
}

// The end is an index into the whole text, not relative to the start: scanning "1,2" from 2 gives
// 3. It lies right after the last character that belongs to the number, including a type mark or
// an exponent letter without digits. The next field looks past blanks, tabs and line feeds after
// that, and is 0 when nothing is left.
TEST(NumberSyntax, ReportsWhereTheNumberEndsAndWhatFollows) {
    struct EndCase {
        std::string_view text;
        std::size_t start;
        std::size_t end;
        unsigned char next;
    };
    const EndCase cases[] = {
        {"12", 0, 2, 0},
        {"  7  ", 0, 3, 0},
        {"12 abc", 0, 2, 'a'},
        {"12abc", 0, 2, 'a'},
        {"5% x", 0, 2, 'x'},
        {"5 %", 0, 3, 0},
        {"1,2", 0, 1, ','},
        {"1,2", 2, 3, 0},
        {"1+2", 0, 1, '+'},
        {"1.2.3", 0, 3, '.'},
        {"2.5E", 0, 4, 0},
        {"1E+", 0, 3, 0},
        {"-", 0, 1, 0},
        {"abc", 0, 0, 'a'},
        {"&H1Fz", 0, 4, 'z'},
        {"&HFFFF& ", 0, 7, 0},
        {"&8", 0, 1, '8'},
        // CRs are skipped inside a number, not after it.
        {"12 \r", 0, 2, '\r'},
        {"1\r2\t\n", 0, 3, 0},
        // The text ends at its first NUL.
        {std::string_view("12\0"
                          "34",
                          5),
         0, 2, 0},
        {std::string_view("1\0"
                          "%",
                          3),
         0, 1, 0},
    };
    for (const EndCase& c : cases) {
        const NumberScan scan = scanNumber(c.text, c.start);
        EXPECT_EQ(scan.end, c.end) << "\"" << c.text << "\"";
        EXPECT_EQ(scan.next, c.next) << "\"" << c.text << "\"";
    }
}

TEST(NumberSyntax, LooksAtNoMoreThan255CharactersOfTheNumber) {
    // 1 + 253 + 1 characters put the 2 exactly on the last position that is still looked at.
    const std::string within = "1" + std::string(253, ' ') + "2";  // 255 characters
    EXPECT_TRUE(sameDouble(scanNumber(within).value, 12));
    EXPECT_EQ(scanNumber(within).end, 255u);

    const std::string beyond = "1" + std::string(254, ' ') + "2";  // the 2 is the 256th
    const NumberScan cut = scanNumber(beyond);
    EXPECT_TRUE(sameDouble(cut.value, 1));
    // The end stays behind the 1, since blanks that no further digit follows do not belong to the
    // number.
    EXPECT_EQ(cut.end, 1u);
    EXPECT_EQ(cut.next, 0);  // the limit acts like the end of the text

    // Blanks before the number do not count towards the limit.
    EXPECT_TRUE(sameDouble(scanNumber(std::string(300, ' ') + within).value, 12));

    // A type mark past the limit is not seen, so it cannot fail.
    EXPECT_EQ(failureOf([&] { scanNumber("5.5" + std::string(252, ' ') + "%"); }), 0);
    // 3 + 251 + 1 = 255, so the mark is the last character seen and 5.5 does not suit it. One more
    // blank, as in the line before, hides it.
    EXPECT_EQ(failureOf([&] { scanNumber("5.5" + std::string(251, ' ') + "%"); }), 13);
}

// 1 + 3 * 2^-24 lies halfway between 1 + 2^-23 and 1 + 2^-22 and goes up to the second, whose last
// bit is 0; the tie above it goes down. Underflow is no failure and keeps the sign, so -1e-50
// becomes -0.
TEST(NumberSyntax, ConvertsToRealNearestEven) {
    struct RealCase {
        double value;
        Real expected;
    };
    const RealCase cases[] = {
        {1.0, 1.0f},
        {1.52, 1.52f},
        {-2.5, -2.5f},
        {1 + 0x1p-24, 1.0f},  // a tie goes to the even neighbour
        {1 + 3 * 0x1p-24, 1 + 0x1p-22f},
        {0x1.fffffefffffffp127, FLT_MAX},  // just below the overflow midpoint
        {-0x1.fffffefffffffp127, -FLT_MAX},
        {1e-50, 0.0f},
        {-1e-50, -0.0f},
        {0x1p-150, 0.0f},  // half the smallest subnormal: tie to zero
        {0x1.0000000000001p-150, 0x1p-149f},
        {0x1p-149, 0x1p-149f},
        {-0.0, -0.0f},
    };
    for (const RealCase& c : cases) {
        Real real = 0;
        EXPECT_EQ(failureOf([&] { real = toReal(c.value); }), 0) << std::hexfloat << c.value;
        EXPECT_TRUE(sameReal(real, c.expected)) << std::hexfloat << c.value;
    }

    // 0x1.ffffffp127 is the midpoint between FLT_MAX and 2^128. A tie there would round to 2^128,
    // which a Real cannot hold, so the midpoint itself already fails. An infinity and a NaN fail
    // with the same number.
    for (const double beyond :
         {0x1.ffffffp127, -0x1.ffffffp127, 1e39, -1e39, DBL_MAX, HUGE_VAL, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(failureOf([&] { toReal(beyond); }), 6) << std::hexfloat << beyond;
}

// Text passes through two roundings, first to a double and then to a Real. The limit is the
// midpoint near 3.40282356779733662E38, not FLT_MAX: 3.4028235E38 is above FLT_MAX, yet still
// rounds down to it.
TEST(NumberSyntax, TextAroundTheRealOverflowMidpoint) {
    EXPECT_TRUE(sameReal(toReal(scanNumber("3.4028235E38").value), FLT_MAX));
    EXPECT_TRUE(sameReal(toReal(scanNumber("3.402823567797336E38").value), FLT_MAX));
    // 2^128 - 2^103 written out: the double is the midpoint itself.
    EXPECT_EQ(failureOf([] { toReal(scanNumber("340282356779733661637539395458142568448").value); }), 6);
    EXPECT_EQ(failureOf([] { toReal(scanNumber("3.4028236E38").value); }), 6);
    EXPECT_EQ(failureOf([] { toReal(scanNumber("-3.4028236E38").value); }), 6);
}

}  // namespace

namespace {

// The companion's reading of a whole text; the values are the compiler's
// own conversions of the same decimal literals.
TEST(DecimalReading, DecimalNumbersOfTheCLocaleOnly) {
    // These strings have names because the tables hold only views; a temporary would be gone
    // before the loop reads it. With 300 characters this one is also longer than the 255 that
    // scanNumber looks at, so readDecimal must not share that limit.
    const std::string longWhole = "1" + std::string(299, '0');         // 10^299
    const std::string longFraction = "0." + std::string(99, '0') + "1";  // 10^-100
    const std::string tooLong = "1" + std::string(400, '0');            // 10^400
    // Two rules differ from scanNumber: "-0" keeps its sign, and digits beyond the 18th take part
    // in the rounding. A zero mantissa is a number whatever its exponent, even one far below the
    // range.
    const ValueCase numbers[] = {
        {"0", 0.0},
        {"-0", -0.0},
        {"+1.5", 1.5},
        {"1.", 1.0},
        {".5", 0.5},
        {"1.e5", 1e5},
        {"1E-3", 1E-3},
        {"0.1", 0.1},
        {"-123.456e-2", -123.456e-2},
        {"12345678901234567890", 12345678901234567890.0},
        {"3.14159265358979323846264338327950288", 3.14159265358979323846264338327950288},
        {"2.2250738585072014e-308", DBL_MIN},
        {"1.7976931348623157e308", DBL_MAX},
        {"0e999999", 0.0},
        {"0.000e-99999999999", 0.0},
        {longWhole, 1e299},
        {longFraction, 1e-100},
    };
    for (const ValueCase& c : numbers) {
        // No row expects 7, so a call that reports a number without storing it is noticed.
        double value = 7;
        EXPECT_EQ(readDecimal(c.text, value), DecimalReading::number) << c.text;
        EXPECT_TRUE(sameDouble(value, c.value)) << c.text;
    }
    // Several of these texts are fine for scanNumber, such as "12abc", " 1", "1d5" and "&H1F", but
    // here anything besides one complete decimal number refuses the text. Nonzero values below
    // DBL_MIN are tooSmall, whether they would be subnormal (1e-310) or round to zero (2e-324).
    const struct {
        std::string_view text;
        DecimalReading reading;
    } refused[] = {
        {"", DecimalReading::noNumber},      {"+", DecimalReading::noNumber},
        {"-", DecimalReading::noNumber},     {".", DecimalReading::noNumber},
        {"e5", DecimalReading::noNumber},    {"1e", DecimalReading::noNumber},
        {"1e+", DecimalReading::noNumber},   {"NA", DecimalReading::noNumber},
        {"NaN", DecimalReading::noNumber},   {"inf", DecimalReading::noNumber},
        {"-Infinity", DecimalReading::noNumber}, {"abc", DecimalReading::noNumber},
        {"0x1F", DecimalReading::noNumber},  {"--1", DecimalReading::noNumber},
        {"+-1", DecimalReading::noNumber},   {"12abc", DecimalReading::noNumber},
        {"1.2.3", DecimalReading::noNumber}, {"1,5", DecimalReading::noNumber},
        {" 1", DecimalReading::noNumber},    {"1 ", DecimalReading::noNumber},
        {"1d5", DecimalReading::noNumber},   {"&H1F", DecimalReading::noNumber},
        {"1%", DecimalReading::noNumber},    {"1#", DecimalReading::noNumber},
        {std::string_view("1\0" "2", 3), DecimalReading::noNumber},
        {"1e400", DecimalReading::tooLarge}, {"-1e309", DecimalReading::tooLarge},
        {"1.7976931348623159e308", DecimalReading::tooLarge},
        {tooLong, DecimalReading::tooLarge}, {"1e99999999999999999999", DecimalReading::tooLarge},
        {"1e-400", DecimalReading::tooSmall}, {"1e-310", DecimalReading::tooSmall},
        {"-4.9e-324", DecimalReading::tooSmall}, {"2e-324", DecimalReading::tooSmall},
        {"0.0000001e-99999999999", DecimalReading::tooSmall},
    };
    for (const auto& c : refused) {
        double value = 7;
        EXPECT_EQ(readDecimal(c.text, value), c.reading) << c.text;
        // A refusal must leave the caller's variable untouched, whichever reason is reported.
        EXPECT_EQ(value, 7) << c.text;
    }
}

}  // namespace

// Numbers as data files write them (every digit a double needs, fewer, more,
// with exponents, beyond both ends of the range), each read as the C
// library's strtod reads it; below the normal doubles they are refused.
TEST(DecimalReading, NearestDoubleOfManyWrittenForms) {
    // The fixed seed makes the engine deliver the same sequence on each run.
    std::mt19937_64 random(20270102);
    std::uniform_int_distribution<int> digits(1, 25);
    std::uniform_int_distribution<int> exponent(-340, 320);
    char text[64];
    for (int k = 0; k < 100000; ++k) {
        // The mask clears the sign and the lowest exponent bit. The exponent field can then never
        // be all ones, so neither an infinity nor a NaN arises, while subnormals remain possible.
        const double wanted = std::bit_cast<double>(random() & 0x7fefffffffffffffULL);
        if (k % 3 == 0) {
            // 17 significant digits identify a double uniquely. The sign alternates within this
            // branch: k = 3 is written negative, k = 6 positive.
            std::snprintf(text, sizeof text, "%.17g", k % 2 ? -wanted : wanted);
        } else if (k % 3 == 1) {
            // The draw of 1 to 25 is folded into a precision of 1 to 17: 16 gives 17, and 17 gives
            // 1. With few digits the text may round past DBL_MAX, for example to 2e+308, and then
            // belongs to the tooLarge case.
            std::snprintf(text, sizeof text, "%.*g", digits(random) % 17 + 1, wanted);
        } else {
            // A mantissa of 1 to 25 digits, its point after the third.
            char mantissa[32];
            // The first part is at least 1, so the mantissa starts with a nonzero digit and the
            // text cannot be zero. Both parts together have at most 3 + 20 digits, which fits the
            // buffer.
            std::snprintf(mantissa, sizeof mantissa, "%llu%llu", static_cast<unsigned long long>(random() % 999 + 1),
                          static_cast<unsigned long long>(random()));
            // Cuts the digits to the drawn length. An index behind the printed end is still inside
            // the array and changes nothing.
            mantissa[digits(random)] = '\0';
            // The minimum keeps the second pointer inside a mantissa shorter than three digits,
            // where it then points at the closing NUL: "12" with exponent 5 gives "12.e5", and
            // "12345" with -7 gives "123.45e-7".
            std::snprintf(text, sizeof text, "%.3s.%se%d", mantissa, mantissa + std::min<std::size_t>(3, std::strlen(mantissa)),
                          exponent(random));
        }
        // On overflow strtod returns an infinity of the right sign, which selects the tooLarge
        // branch below.
        const double expected = std::strtod(text, nullptr);
        double value = 7;
        const DecimalReading reading = readDecimal(text, value);
        if (std::isinf(expected)) {
            EXPECT_EQ(reading, DecimalReading::tooLarge) << text;
        } else if (std::fabs(expected) < DBL_MIN) {
            // No text written here is zero.
            EXPECT_EQ(reading, DecimalReading::tooSmall) << text;
        } else {
            // ASSERT ends the test at the first mismatch, so a fault does not print thousands of
            // lines. The reading is checked first because value still holds 7 after a refusal.
            ASSERT_EQ(reading, DecimalReading::number) << text;
            ASSERT_TRUE(sameDouble(value, expected)) << text;
        }
    }
}
