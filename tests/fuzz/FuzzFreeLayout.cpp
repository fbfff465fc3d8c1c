// The free layout of the console on arbitrary Real bit patterns: the text
// agrees with the reference built from the exact decimal expansion, holds at
// most 7 significant digits in at most 14 characters, and reads back through
// the number syntax as a value within half a unit of its seventh digit.

#include <cmath>
#include <cstring>

#include "FuzzSupport.h"
#include "ReferenceFormats.h"
#include "classic/console/ReplyParsing.h"
#include "core/RunError.h"
#include "text/FreeLayout.h"

using namespace vardelm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes input{data, size};
    const std::uint32_t bits = input.word();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) return 0;

    char shown[64];
    std::snprintf(shown, sizeof shown, "%a (%.9g)", static_cast<double>(value), static_cast<double>(value));
    const std::string got = freeLayout(value);
    const std::string want = reference::freeLayout(value);
    checkThat(got == want, "the free layout differs from the reference",
              [&] { return std::string(shown) + ": got " + printable(got) + " want " + printable(want); });
    check(got.size() <= 14, "a free layout longer than 14 characters", got);

    std::optional<Real> back;
    try {
        back = parseNumberReply(got);
    } catch (const RunError& error) {
        broken("a free layout does not read back", got + " failed " + std::to_string(error.number));
    }
    check(back.has_value(), "a free layout is not a number reply", got);
    const double error = std::fabs(static_cast<double>(*back) - static_cast<double>(value));
    // Half a unit of the seventh digit, plus the rounding of the text to Real.
    const double allowed = std::fabs(static_cast<double>(value)) * 5.0000001e-7 + 1.5e-45;
    checkThat(error <= allowed + std::fabs(static_cast<double>(value)) * 6e-8, "a free layout reads back too far off",
              [&] { return std::string(shown) + " -> " + got; });
    return 0;
}
