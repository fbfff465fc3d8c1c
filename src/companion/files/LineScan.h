// The sweeps of the first pass over a table's text: one over each part of
// it that finds all the first pass needs of it, where its lines end (CR, LF,
// and CR LF as one line end) and, between the line ends, whether a NUL or a
// quote stands there, how many separators, and whether anything but blanks
// does; and the one over the first line that finds the separator. The text
// is looked at a block of 64 bytes at a time, each compared into bit masks.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vardelm {

// What stands in the bytes of a line, or of the share of one that lies in a
// part; line ends are never among them.
struct SegmentScan {
    std::size_t separators = 0;
    bool nul = false;
    bool quote = false;
    std::size_t lastQuote = 0;         // where the last quote stands, when there is one (from the part's start)
    bool otherThanBlank = false;       // a byte that is no blank, nor a tab unless the tab separates fields
    bool otherThanBlankOrTab = false;  // a byte that is neither a blank nor a tab
};

// What `b`, the bytes just after those of `a`, add to it (the two counted
// from the same start).
void joinScans(SegmentScan& a, const SegmentScan& b);

// The line ends of a part and what stands between them.
struct PartLines {
    // The part begins with an LF, which ends a line unless the part before
    // ends with a CR (the two are one line end); it is not in `ends`.
    bool leadingLf = false;
    std::vector<std::size_t> ends;      // where each other line end begins in the part (the CR of a CR LF)
    std::vector<SegmentScan> segments;  // before the first end, between each two, after the last: ends.size() + 1
};

// The line ends of `part` and its segments, with `separator` counted (none
// when it is 0, the blanks).
PartLines scanLines(std::string_view part, char separator);

// The separator of a table is, of comma, tab and semicolon, the commonest
// outside quotes in the first line that holds anything (a quote opens or
// closes quotes wherever it stands); 0, the blanks, when it holds none of
// them. Counted over the text a stretch after another.
struct SeparatorCount {
    std::size_t counts[3] = {0, 0, 0};  // of comma, tab and semicolon
    bool started = false;               // the line has begun
    bool quoted = false;
    bool done = false;  // the line has ended
};

// Counts the separators of `text`, the next stretch of the text.
void countSeparators(SeparatorCount& count, std::string_view text);

char separatorOf(const SeparatorCount& count);

}  // namespace vardelm
