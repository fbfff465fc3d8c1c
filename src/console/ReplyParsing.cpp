#include "console/ReplyParsing.h"

#include "text/NumberSyntax.h"

namespace vardelm {

namespace {

// Blanks, tabs and line feeds around a reply mean nothing.
std::size_t skipSpacing(const std::string_view reply, std::size_t position) {
    while (position < reply.size() && (reply[position] == ' ' || reply[position] == '\t' || reply[position] == '\n'))
        ++position;
    return position;
}

}  // namespace

std::optional<std::string> parseTextReply(const std::string_view reply) {
    const std::size_t start = skipSpacing(reply, 0);
    if (start == reply.size()) return std::string();

    if (reply[start] == '"') {
        const std::size_t closing = reply.find('"', start + 1);
        if (closing == std::string_view::npos) return std::string(reply.substr(start + 1));
        if (skipSpacing(reply, closing + 1) != reply.size()) return std::nullopt;
        return std::string(reply.substr(start + 1, closing - start - 1));
    }

    // A comma would start a second item, which a single text does not take.
    if (reply.find(',', start) != std::string_view::npos) return std::nullopt;
    std::string_view value = reply.substr(start);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    return std::string(value);
}

std::optional<Real> parseNumberReply(const std::string_view reply) {
    // An empty or all-blank reply scans as the number 0 with nothing after it.
    const NumberScan scan = scanNumber(reply, 0);
    if (scan.next != 0) return std::nullopt;
    // Only a reply of the right form is converted, so that text after an
    // out-of-range number is refused for its form rather than its value.
    return toReal(scan.value);
}

bool textEquals(const std::string_view a, const std::string_view b) { return a == b; }

}  // namespace vardelm
