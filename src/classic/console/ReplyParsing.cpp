#include "classic/console/ReplyParsing.h"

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

bool textEquals(const std::string_view a, const std::string_view b) { return a == b; }

}  // namespace vardelm
