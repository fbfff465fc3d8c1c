#include "text/FixedField.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fuzz/ReferenceFormats.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

std::string format(const char* picture, Real value) { return formatValue(makeFixedField(picture), value); }

struct PictureCase {
    Real value;
    const char* statistics;   // through " ###.###"
    const char* correlogram;  // through " ##.### "
};

TEST(FixedField, WritesBothPicturesOfTheSystem) {
    const PictureCase cases[] = {
        {0.0f, "   0.000", "  0.000 "},
        {-0.0f, "   0.000", "  0.000 "},
        {0.5f, "   0.500", "  0.500 "},
        {-0.5f, "  -0.500", " -0.500 "},
        {0.0625f, "   0.063", "  0.063 "},
        {-0.0625f, "  -0.063", " -0.063 "},
        {-0.0004f, "  -0.000", " -0.000 "},
        {0.0005f, "   0.001", "  0.001 "},
        {99.9995f, "  99.999", " 99.999 "},
        {123.4567f, " 123.457", " %123.457 "},
        {-123.4567f, " %-123.457", " %-123.457 "},
        {999.9996f, " %1000.000", " %1000.000 "},
        {999.9994f, " 999.999", " %999.999 "},
        {-99.9994f, " -99.999", " %-99.999 "},
        {99.9996f, " 100.000", " %100.000 "},
        {-9.9996f, " -10.000", " %-10.000 "},
        {-12.5f, " -12.500", " %-12.500 "},
        {1234.5f, " %1234.500", " %1234.500 "},
        {-123456.789f, " %-123456.789", " %-1.235E+05 "},
        {1234567.0f, " %1234567.000", " % 1.235E+06 "},
        {-1234567.0f, " %-12.346E+05", " %-1.235E+06 "},
        {12345678.0f, " % 12.346E+06", " % 1.235E+07 "},
        {3.4e38f, " % 34.000E+37", " % 3.400E+38 "},
        {1e-30f, "   0.000", "  0.000 "},
        {0.01f, "   0.010", "  0.010 "},
        // The 7-digit form of this value is 0.1235000; the stored value is below it.
        {0.12349999f, "   0.123", "  0.123 "},
    };
    const FixedField statistics = makeFixedField(" ###.###");
    const FixedField correlogram = makeFixedField(" ##.### ");
    for (const PictureCase& c : cases) {
        EXPECT_EQ(formatValue(statistics, c.value), c.statistics) << "value " << c.value;
        EXPECT_EQ(formatValue(correlogram, c.value), c.correlogram) << "value " << c.value;
    }
}

TEST(FixedField, SplitsThePictureIntoLiteralsAndField) {
    const FixedField field = makeFixedField("I = ##.### (I)");
    EXPECT_TRUE(field.valid);
    EXPECT_EQ(field.before, "I = ");
    EXPECT_EQ(field.digitsBefore, 2);
    EXPECT_EQ(field.digitsAfter, 3);
    EXPECT_EQ(field.after, " (I)");
    EXPECT_EQ(formatValue(field, 1.5f), "I =  1.500 (I)");
}

TEST(FixedField, FollowsTheRulesForOtherDigitCounts) {
    const struct {
        const char* picture;
        Real value;
        const char* text;
    } cases[] = {
        {"#.##", 0.125f, "0.13"},   // exactly halfway in binary: away from zero
        {"#.##", -0.125f, "-.13"},  // the sign takes the place of the 0
        {"#.##", 9.996f, "%10.00"},
        {"#####.#", 0.04f, "    0.0"},
        {"#####.#", -1234.56f, "-1234.6"},
        {"###.", 12.5f, " 13."},  // no digits after the point
        {"###.", 0.4f, "  0."},
        {"###.", -0.4f, " -0."},
        {".###", 0.5f, ".500"},  // no digit position before the point: no 0
        {".###", -0.5f, "%-.500"},
        {".###", 0.9996f, "%1.000"},
        {"##.#", -124999.96875f, "%-1.2E+05"},  // mantissa rounded from the 16 digits, not from -125000.0
        {"##.#", 124999.96875f, "%125000.0"},
        {"#.#", 1e6f, "% .1E+07"},  // one position before the point: no mantissa digit there
        {"#.", 1e6f, "% 1.E+06"},
        {"#.######################", 1e-20f, "0.0000000000000000000100"},
        {"#.######################", std::numeric_limits<Real>::denorm_min(), "0.0000000000000000000000"},
        {"#.######################", 0.1f, "0.1000000014901161000000"},  // 16 digits, then zeros
        {"###########.############", 16777216.0f, "   16777216.000000000000"},
        {"##.#####", 1e10f, "% 1.00000E+10"},
    };
    for (const auto& c : cases) EXPECT_EQ(format(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

TEST(FixedField, RefusesPicturesWithoutAUsableField) {
    for (const char* picture : {"", "abc", "###", "##-.##", ".", "x.y", "############.############"}) {
        const FixedField field = makeFixedField(picture);
        EXPECT_FALSE(field.valid) << '"' << picture << '"';
        EXPECT_EQ(failureOf([&] { formatValue(field, 1.0f); }), 5) << '"' << picture << '"';
    }
    // Values that are not numbers never reach a field; one that did is refused.
    EXPECT_EQ(failureOf([] { format(" ###.###", std::numeric_limits<Real>::infinity()); }), 6);
    EXPECT_EQ(failureOf([] { format(" ###.###", std::numeric_limits<Real>::quiet_NaN()); }), 6);
    // 24 characters is the widest field allowed.
    EXPECT_EQ(format("###########.############", 1.0f), "          1.000000000000");
}

TEST(FixedField, ThreeFieldsOnALineShiftOnlyBehindAWideValue) {
    const FixedField field = makeFixedField(" ###.###");
    const std::string fitting = formatValue(field, 0.1234f) + formatValue(field, 0.0567f) + formatValue(field, 2.5f);
    EXPECT_EQ(fitting, "   0.123   0.057   2.500");
    const std::string shifted = formatValue(field, 0.1234f) + formatValue(field, 1234.5f) + formatValue(field, 2.5f);
    EXPECT_EQ(shifted, "   0.123 %1234.500   2.500");
}

// The 16-digit form must be the exact stored value correctly rounded; the C
// library's "%.15e" conversion (exact, ties to even) is the reference.
void expectSameAsLibrary(Real value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15e", static_cast<double>(value));
    std::string digits;
    digits += text[value < 0 ? 1 : 0];
    const char* p = text + (value < 0 ? 3 : 2);
    for (int i = 0; i < 15; ++i) digits += p[i];
    const int exponent = std::atoi(p + 16);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    const DecimalForm form = decimalFormOf(value);
    ASSERT_EQ(std::string(form.digits, static_cast<std::size_t>(form.digitCount)), digits) << text;
    ASSERT_EQ(form.pointPosition, exponent + 1) << text;
    ASSERT_EQ(form.negative, value < 0) << text;
}

TEST(FixedField, DecimalFormIsTheStoredValueRoundedTo16Digits) {
    for (std::uint64_t bits = 1; bits < 0x7F800000u; bits += 9973) {
        const auto value = std::bit_cast<Real>(static_cast<std::uint32_t>(bits));
        expectSameAsLibrary(value);
        expectSameAsLibrary(-value);
    }
    for (Real value :
         {std::numeric_limits<Real>::max(), std::numeric_limits<Real>::min(), std::numeric_limits<Real>::denorm_min(),
          1.0f, 10.0f, 1e10f, 0.1f, 16777215.0f, std::nextafter(1.0f, 0.0f), 0.0005f, 99.9995f})
        expectSameAsLibrary(value);

    const DecimalForm zero = decimalFormOf(-0.0f);
    EXPECT_FALSE(zero.negative);
    EXPECT_EQ(zero.digitCount, 1);
    EXPECT_EQ(zero.digits[0], '0');
    EXPECT_EQ(zero.pointPosition, 0);
}

// Against the exact decimal expansion (an independent reference): the values
// whose rounding is hardest to decide, those next to a half of the last
// place, and random values across the range of the common fields, for both
// pictures of the system and a few other digit counts.
TEST(FixedField, AgreesWithTheExactExpansionNextToEveryKindOfHalf) {
    const struct {
        int p;
        int f;
    } fields[] = {{3, 3}, {2, 3}, {5, 1}, {1, 0}, {4, 6}};
    std::mt19937_64 random(20261223);
    for (const auto& [p, f] : fields) {
        const FixedField field = makeFixedField(std::string(static_cast<std::size_t>(p), '#') + "." +
                                                std::string(static_cast<std::size_t>(f), '#'));
        const auto check = [&](const Real value) {
            ASSERT_EQ(formatValue(field, value), reference::fixedField(p, f, value))
                << p << "." << f << " " << std::bit_cast<std::uint32_t>(value);
        };
        const double unit = std::pow(10.0, -f);
        for (int k = 0; k < 6000; ++k) {
            // A half of the last place, up to 10^(p+1) units and down to 10^-9 units.
            const double units = std::ldexp(static_cast<double>(random() >> 11), -53) * std::pow(10.0, p + 1 + f);
            const double scale = k % 2 == 0 ? 1.0 : std::pow(10.0, -static_cast<double>(random() % 10));
            const auto half = static_cast<Real>((std::floor(units * scale) + 0.5) * unit);
            Real value = half;
            for (int step = 0; step < 4; ++step) value = std::nextafter(value, 0.0f);
            for (int step = 0; step < 9; ++step, value = std::nextafter(value, 1e30f)) {
                check(value);
                check(-value);
            }
        }
        for (int k = 0; k < 30000; ++k) {
            // Exponents from about 2^-70 to 2^50, any sign and fraction.
            const auto bits = static_cast<std::uint32_t>((random() % (120u << 23)) + (57u << 23)) |
                              (static_cast<std::uint32_t>(random() & 1) << 31);
            check(std::bit_cast<Real>(bits));
        }
    }
}

// Short pictures are written from word tables: every whole part of either
// sign and every group of places must come out as the exact expansion gives
// it, next to the halves where the rounding turns, with literals on either
// side, and with the fields that do not fit left to the digits.
TEST(FixedField, ShortPicturesWrittenFromTablesAgreeWithTheExactExpansion) {
    const struct {
        const char* picture;
        const char* before;
        int p;
        int f;
        const char* after;
    } pictures[] = {{" ###.###", " ", 3, 3, ""}, {" ##.### ", " ", 2, 3, " "}, {"#.##", "", 1, 2, ""},
                    {"[.###]", "[", 0, 3, "]"},  {"x###.", "x", 3, 0, ""},     {"##.#%", "", 2, 1, "%"}};
    for (const auto& c : pictures) {
        const FixedField field = makeFixedField(c.picture);
        ASSERT_FALSE(field.words.table.empty()) << c.picture;
        const int scale = static_cast<int>(std::lround(std::pow(10.0, c.f)));
        const int limit = static_cast<int>(std::lround(std::pow(10.0, c.p))) * scale;
        const auto check = [&](const Real value) {
            ASSERT_EQ(formatValue(field, value), c.before + reference::fixedField(c.p, c.f, value) + c.after)
                << c.picture << " " << std::bit_cast<std::uint32_t>(value);
        };
        // Next to (n + 1/2) / scale: n runs over every whole part, then
        // over every group of places (with some whole part).
        const int wholes = limit / scale;
        std::vector<int> units;
        for (int whole = 0; whole < wholes; ++whole) units.push_back(whole * scale + whole % scale);
        for (int places = 0; places < scale; ++places) units.push_back(places * 7919 % wholes * scale + places);
        for (const int n : units) {
            const auto half = static_cast<Real>((n + 0.5) / scale);
            Real value = std::nextafter(std::nextafter(half, 0.0f), 0.0f);
            for (int step = 0; step < 5; ++step, value = std::nextafter(value, 1e30f)) {
                check(value);
                check(-value);
            }
        }
        for (const Real value :
             {0.0f, -0.0f, std::numeric_limits<Real>::denorm_min(), -std::numeric_limits<Real>::min(), 1e-30f, -1e-30f,
              0x1p-60f, -0x1p-64f, 0x1p22f, -0x1p23f, 1e30f, -1e30f}) {
            check(value);
        }
    }
    // Longer pictures have no tables, and still write through the digits.
    for (const char* picture : {"####.###", "###.####", "  ###.###", "abc##.###"})
        EXPECT_TRUE(makeFixedField(picture).words.table.empty()) << picture;
}

}  // namespace
