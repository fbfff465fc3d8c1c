// FixedField on arbitrary Real bit patterns, through the two pictures of the
// result files and through arbitrary pictures: the text agrees with the
// reference field built from the exact decimal expansion (ReferenceFormats.h);
// a value that fits takes exactly P + 1 + F characters and has no "%"; a "%"
// stands exactly when it does not fit; the literals stand around the field;
// an infinity or a NaN is failure 6 and an invalid picture failure 5. The
// value's 16-digit decimal form is checked on its own as well.

#include <cmath>
#include <cstring>

#include "FuzzSupport.h"
#include "ReferenceFormats.h"
#include "core/RunError.h"
#include "text/FixedField.h"

using namespace vardelm;

namespace {

// Returns the number of the RunError raised, or 0 if the action completes. Exceptions of other
// types pass through.
int failureOf(const auto& action) {
    try {
        action();
    } catch (const RunError& error) {
        return error.number;
    }
    return 0;
}

// The hexadecimal form shows the value exactly, and nine significant digits are enough to tell any
// two floats apart, so a report can be reproduced from its text.
std::string valueText(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a (%.9g)", static_cast<double>(value), static_cast<double>(value));
    return text;
}

// The form reads as 0.digits times ten to pointPosition. The sign is compared with value < 0, so
// negative zero must not be marked negative.
void checkDecimalForm(float value) {
    const DecimalForm form = decimalFormOf(value);
    const reference::Decimal want = reference::nearestSignificant(reference::exactDigits(value), 16);
    const std::string got(form.digits, static_cast<std::size_t>(form.digitCount));
    checkThat(got == want.digits && form.pointPosition == want.point && form.negative == (value < 0),
              "the 16-digit decimal form is not the nearest", [&] {
                  return valueText(value) + ": got 0." + got + "E" + std::to_string(form.pointPosition) + " want 0." +
                         want.digits + "E" + std::to_string(want.point);
              });
}

// Compares the whole text with the reference first, then checks the field's shape by rules that do
// not depend on the reference. The reference yields only the numeric field, so the picture's
// literals are joined on here.
void checkField(const FixedField& field, float value, std::string_view picture) {
    const std::string got = formatValue(field, value);
    const std::string want =
        field.before + reference::fixedField(field.digitsBefore, field.digitsAfter, value) + field.after;
    const auto context = [&] {
        return printable(picture) + " " + valueText(value) + ": got " + printable(got) + " want " + printable(want);
    };
    checkThat(got == want, "the field differs from the reference", context);
    // Cuts the literals off, since a literal could itself contain a percent sign. The lengths
    // cannot underflow once the text equals the expected one, which includes both literals.
    const std::string_view text =
        std::string_view(got).substr(field.before.size(), got.size() - field.before.size() - field.after.size());
    const bool widened = !text.empty() && text[0] == '%';
    // A percent sign may occur in the field only if the field also starts with one.
    checkThat(widened == (text.find('%') != std::string_view::npos), "a \"%\" inside the field", context);
    // For the picture with three places on each side, a fitting value takes 3 + 1 + 3 = 7
    // characters. A widened field must be longer than that, but the length is left unchecked when
    // the picture has fewer than two places before the point.
    if (!widened)
        checkThat(static_cast<int>(text.size()) == field.digitsBefore + 1 + field.digitsAfter,
                  "a value that fits does not fill its field exactly", context);
    else
        checkThat(static_cast<int>(text.size()) > field.digitsBefore + 1 + field.digitsAfter || field.digitsBefore < 2,
                  "a widened field is not longer than the picture", context);
}

}  // namespace

// The input supplies the value's bits first, then a choice byte, then possibly a picture. Changing
// this order would give saved inputs another meaning.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes input{data, size};
    const std::uint32_t bits = input.word();
    const std::uint8_t choice = input.byte();
    float value;
    // Copying the bits reaches every float, including subnormals, negative zero, infinities and
    // NaNs.
    std::memcpy(&value, &bits, sizeof value);

    // Both pictures are parsed once and reused for every input. Their texts are repeated in the
    // checkField calls below for the reports and must be kept in step.
    static const FixedField statistics = makeFixedField(" ###.###");
    static const FixedField correlogram = makeFixedField(" ##.### ");

    // Values that are not finite stop here, before the decimal checks, which need a finite
    // expansion.
    if (!std::isfinite(value)) {
        check(failureOf([&] { (void)formatValue(statistics, value); }) == 6, "a value that is not finite was written");
        return 0;
    }
    checkDecimalForm(value);
    checkField(statistics, value, " ###.###");
    checkField(correlogram, value, " ##.### ");
    {
        // Both pictures are 8 characters long with their spaces, which gives the lower bound. The
        // upper bound of 13 holds even for values near 3.4e38, so these cannot be written out
        // digit by digit.
        const std::size_t length = formatValue(statistics, value).size();
        checkThat(length >= 8 && length <= 13, "a statistics value outside 8 to 13 characters",
                  [&] { return valueText(value); });
        const std::size_t narrow = formatValue(correlogram, value).size();
        checkThat(narrow >= 8 && narrow <= 13, "a correlogram value outside 8 to 13 characters",
                  [&] { return valueText(value); });
    }

    // Only inputs with an odd choice byte go on to a picture of their own.
    if (choice & 1) {
        const std::string picture(input.take(40));
        const FixedField field = makeFixedField(picture);
        // makeFixedField reports a bad picture through the valid flag; the failure is expected
        // only when a value is formatted with it.
        if (!field.valid) {
            checkThat(failureOf([&] { (void)formatValue(field, value); }) == 5, "an invalid picture was used",
                      [&] { return printable(picture); });
            return 0;
        }
        // Rebuilding the picture from its parts shows that no character was lost, added or moved
        // between literal and field.
        const std::string rebuilt = field.before + std::string(static_cast<std::size_t>(field.digitsBefore), '#') +
                                    "." + std::string(static_cast<std::size_t>(field.digitsAfter), '#') + field.after;
        checkThat(rebuilt == picture, "the picture was not split into literal, field and literal",
                  [&] { return printable(picture); });
        // The width counts the point, so 20 places before it and 3 after it just reach the limit
        // of 24.
        checkThat(field.digitsBefore + 1 + field.digitsAfter <= 24, "a field wider than 24 was accepted",
                  [&] { return printable(picture); });
        checkField(field, value, picture);
    }
    return 0;
}
