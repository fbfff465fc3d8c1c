/*
 * Finds line ends with memchr and cuts text at them. The pieces are views into the caller's text,
 * which must outlive them; joined in order they give it back whole.
 */
#include "companion/files/LinePieces.h"

#include <algorithm>
#include <cstring>

namespace vardelm {

namespace {

// Just after the first line end at or after `from`, or the text's end.
std::size_t afterLineEnd(const std::string_view text, const std::size_t from) {
    const std::size_t i = lineEndFrom(text, from);
    if (i >= text.size()) return text.size();
    return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
}

}  // namespace

std::size_t lineEndFrom(const std::string_view text, const std::size_t from) {
    if (from >= text.size()) return text.size();
    // The nearer of the first LF and the first CR before it, each found by memchr.
    const char* const begin = text.data() + from;
    const std::size_t length = text.size() - from;
    const void* const lf = std::memchr(begin, '\n', length);
    const std::size_t toLf = lf == nullptr ? length : static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
    // Looking for a CR only as far as the LF keeps a text without CRs from being searched to its
    // end for each line. In "ab\rc\n" the LF is at 4 and the CR at 2, so 2 is the answer.
    const void* const cr = std::memchr(begin, '\r', toLf);
    return from + (cr == nullptr ? toLf : static_cast<std::size_t>(static_cast<const char*>(cr) - begin));
}

std::vector<std::string_view> piecesAtLineEnds(const std::string_view text, const std::size_t count) {
    std::vector<std::string_view> pieces;
    const std::size_t parts = std::max<std::size_t>(count, 1);
    std::size_t start = 0;
    for (std::size_t p = 1; p <= parts && start < text.size(); ++p) {
        const std::size_t target = p == parts ? text.size() : text.size() / parts * p;
        // The search starts one byte before the target, so that a line ending right there is cut
        // there: "ab\ncd\n" in two has target 3, finds the LF at 2 and cuts at 3. When a long line
        // has already passed the target, the search starts at `start`.
        const std::size_t end = p == parts ? text.size() : afterLineEnd(text, std::max(target, start + 1) - 1);
        if (end <= start) continue;
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

std::size_t throughLastLineEnd(const std::string_view text) {
    // "ab\ncd" gives 3, leaving "cd" as an unfinished line. A final CR counts too, even if the
    // text that follows begins with its LF.
    const std::size_t last = text.find_last_of("\r\n");
    return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace vardelm
