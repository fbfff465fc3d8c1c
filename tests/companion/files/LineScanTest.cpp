// The sweep over a part of a table's text: its line ends (CR LF as one, an
// LF first in the part set aside) and what stands between them, in parts
// shorter than a block, of whole blocks and of blocks and a rest, with the
// line ends on the edges of the blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companion/files/LineScan.h"

using namespace vardelm;

namespace {

// A segment as the cases write it: its separators, then N for a NUL, Q and
// where the last stands for a quote, O for a byte other than a blank (and a
// tab unless the tab separates), T for one that is neither a blank nor a tab.
std::string shown(const SegmentScan& s) {
    return std::to_string(s.separators) + (s.nul ? "N" : "") + (s.quote ? "Q" + std::to_string(s.lastQuote) : "") +
           (s.otherThanBlank ? "O" : "") + (s.otherThanBlankOrTab ? "T" : "");
}

std::string shown(const PartLines& found) {
    std::string text = found.leadingLf ? "lf|" : "|";
    for (std::size_t k = 0; k < found.segments.size(); ++k) {
        text += shown(found.segments[k]);
        if (k < found.ends.size()) text += " @" + std::to_string(found.ends[k]) + " ";
    }
    return text;
}

std::string blanks(const std::size_t n) { return std::string(n, ' '); }

TEST(LineScan, HandWorkedParts) {
    const struct {
        std::string part;
        char separator;
        const char* found;
    } cases[] = {
        {"", ',', "|0"},
        {"a,b,c", ',', "|2OT"},
        {"a,b\nc\r\nd\re", ',', "|1OT @3 0OT @5 0OT @8 0OT"},
        {"\na,b", ',', "lf|1OT"},
        {"\n\n", ',', "lf|0 @1 0"},
        {"\r\n\r\n", ',', "|0 @0 0 @2 0"},
        {"x\r", ',', "|0OT @1 0"},
        {" \t ,\n\t\t", ',', "|1OT @4 0"},
        {" \t \t\n \n", '\t', "|2O @4 0 @6 0"},
        {"  \n\t", '\0', "|0 @2 0"},
        {std::string("a\0b,\"c\"", 7), ';', "|0NQ6OT"},
        {"a;b;c", ',', "|0OT"},
        // Whole blocks of 64 bytes, with line ends on their edges.
        {blanks(63) + "\n" + blanks(64), ',', "|0 @63 0"},
        {blanks(63) + "\r\n" + blanks(63), ',', "|0 @63 0"},
        {blanks(64) + "\n" + blanks(63), ',', "|0 @64 0"},
        {std::string(64, ',') + std::string(64, ',') + "x", ',', "|128OT"},
        {std::string(200, ',') + "\n" + std::string(70, ';'), ';', "|0OT @200 70OT"},
        {blanks(100) + "\"" + blanks(27) + "x", ',', "|0Q100OT"},
        {blanks(130) + std::string(1, '\0'), ',', "|0NOT"},
        {blanks(64) + "\t" + blanks(63), '\t', "|1O"},
        {blanks(64) + "\t" + blanks(63), ',', "|0"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(scanLines(c.part, c.separator)), c.found) << "[" << c.part << "]";
}

// The same sweep a byte at a time, as the first pass needs it.
PartLines byteByByte(const std::string& part, const char separator) {
    PartLines found;
    found.leadingLf = !part.empty() && part[0] == '\n';
    SegmentScan open;
    for (std::size_t k = found.leadingLf ? 1 : 0; k < part.size(); ++k) {
        const char c = part[k];
        if (c == '\n' && k > 0 && part[k - 1] == '\r') continue;
        if (c == '\n' || c == '\r') {
            found.ends.push_back(k);
            found.segments.push_back(open);
            open = {};
            continue;
        }
        open.separators += c == separator && separator != '\0';
        open.nul = open.nul || c == '\0';
        if (c == '"') {
            open.quote = true;
            open.lastQuote = k;
        }
        open.otherThanBlank = open.otherThanBlank || (c != ' ' && (c != '\t' || separator == '\t'));
        open.otherThanBlankOrTab = open.otherThanBlankOrTab || (c != ' ' && c != '\t');
    }
    found.segments.push_back(open);
    return found;
}

TEST(LineScan, AsAByteAtATimeOverManyParts) {
    // Texts of every length up to three blocks and a half, of bytes drawn
    // from those the sweep tells apart, with runs of blanks or digits between
    // them.
    const std::string alphabet = std::string("\r\n,\t; \"x") + '\0';
    std::uint32_t state = 12345;
    const auto next = [&] { return state = state * 1103515245u + 12345u; };
    for (const char separator : {',', '\t', ';', '\0'}) {
        for (std::size_t length = 0; length <= 224; ++length) {
            for (int round = 0; round < 6; ++round) {
                std::string part(length, round % 2 == 0 ? ' ' : '7');
                const unsigned density = 1 + (round % 3) * 10;
                for (char& c : part)
                    if ((next() >> 16) % density == 0) c = alphabet[(next() >> 16) % alphabet.size()];
                EXPECT_EQ(shown(scanLines(part, separator)), shown(byteByByte(part, separator)))
                    << "[" << part << "] separated by " << int{separator};
            }
        }
    }
}

}  // namespace

namespace {

TEST(LineScan, SeparatorOfTheFirstLineInStretchesOfAnySize) {
    const struct {
        std::string text;
        char separator;
    } cases[] = {
        {"", '\0'},
        {" \r\n\t", '\0'},
        {"a b c\n1,2,3", '\0'},
        {"a,b;c;d", ';'},
        {"\"a;b;c\",d", ','},
        {"  \r\n\t x\ty;z\n;;", '\t'},
        {"\"x\n;;;\",y\n;;;;", ','},
        {"a,\"b\"\";c\n;;", ','},
        {blanks(60) + "\"" + ";;;;;" + "\"" + ",,\n;;;;;;", ','},
        {blanks(62) + "\"\n\"" + blanks(70) + "\t\t\"\r\"\t;;\r\n" + std::string(100, ','), '\t'},
        {std::string(70, ';') + "\r" + std::string(100, ','), ';'},
        {std::string(130, ',') + std::string(130, '\t'), ','},
    };
    for (const auto& c : cases) {
        for (const std::size_t stretch : {std::size_t{1}, std::size_t{7}, std::size_t{64}, c.text.size() + 1}) {
            SeparatorCount count;
            for (std::size_t at = 0; at < c.text.size(); at += stretch)
                countSeparators(count, std::string_view(c.text).substr(at, stretch));
            EXPECT_EQ(separatorOf(count), c.separator) << "[" << c.text << "] in stretches of " << stretch;
        }
    }
}

}  // namespace
