// Text and number replies on arbitrary bytes. A text reply is refused or is
// a piece of the reply: between double quotes, or with the blanks around it
// and no comma; a number reply is refused, fails with 6 or 13 (which the
// dialogue reports and asks again), or is a finite Real. And from the other
// side: any finite Real written with nine significant digits, with blanks,
// tabs, CRs and LFs strewn between its characters, small letters and a type
// mark, reads back as exactly that Real.

#include <cmath>
#include <cstring>

#include "FuzzSupport.h"
#include "classic/console/ReplyParsing.h"
#include "core/RunError.h"

using namespace vardelm;

namespace {

bool isSpacing(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void checkTextReply(std::string_view reply) {
    const std::optional<std::string> text = parseTextReply(reply);
    if (!text) return;
    const std::string context = printable(reply) + " -> " + printable(*text);
    check(text->size() <= reply.size() && reply.find(*text) != std::string_view::npos,
          "a text reply that is not a piece of the reply", context);
    std::size_t start = 0;
    while (start < reply.size() && isSpacing(reply[start])) ++start;
    if (start < reply.size() && reply[start] == '"') {
        check(text->find('"') == std::string::npos, "a quoted reply keeps a quote", context);
    } else if (!text->empty()) {
        check(text->find(',') == std::string::npos, "an unquoted reply keeps a comma", context);
        check(!isSpacing(text->front()) && text->back() != ' ', "blanks around a reply were kept", context);
    }
}

void checkNumberReply(std::string_view reply) {
    try {
        const std::optional<Real> value = parseNumberReply(reply);
        if (value)
            checkThat(std::isfinite(*value), "a number reply that is not finite", [&] { return printable(reply); });
    } catch (const RunError& error) {
        checkThat(error.number == 6 || error.number == 13, "a number reply failed with an unexpected number",
                  [&] { return std::to_string(error.number) + " for " + printable(reply); });
    }
}

// Nine significant digits of a finite float, with the fuzzer's decorations.
void checkRoundTrip(const std::uint32_t bits, FuzzBytes& decoration) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) return;
    char digits[48];
    std::snprintf(digits, sizeof digits, "%.8e", static_cast<double>(value));
    std::string reply;
    for (const char c : std::string_view(digits)) {
        const std::uint8_t d = decoration.byte();
        if (d & 1) reply += "  \t\r\n"[d >> 1 & 3];  // ignored inside a decimal number
        if (c == 'e') {
            reply += "eEdD"[d >> 3 & 3];
        } else if (c == '+' && (d & 0x20)) {
            continue;  // an exponent without its "+"
        } else {
            reply += c;
        }
    }
    if (decoration.byte() & 1) reply += decoration.byte() & 1 ? "!" : "#";
    if (reply.size() > 255) return;
    std::optional<Real> read;
    try {
        read = parseNumberReply(reply);
    } catch (const RunError& error) {
        broken("a written Real does not read back", printable(reply) + " failed " + std::to_string(error.number));
    }
    // A "-" before zeros reads as +0, so zero is compared by value.
    const bool same = read.has_value() && (value == 0 ? *read == 0 : std::memcmp(&*read, &value, sizeof value) == 0);
    checkThat(same, "a written Real reads back changed", [&] { return printable(reply); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes input{data, size};
    const std::uint32_t bits = input.word();
    const std::string_view reply = input.take(300);
    checkTextReply(reply);
    checkNumberReply(reply);
    FuzzBytes decoration{reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()};
    checkRoundTrip(bits, decoration);
    return 0;
}
