// The first pass over a table's text: its lines, where they stand, their
// fields, the header and what the text holds, the same whatever the windows
// and the parts it is read in, with the line ends (a CR LF too) on the
// edges of windows and parts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "companion/files/ParallelPieces.h"
#include "companion/files/TableLines.h"
#include "support/ScratchFolder.h"

using namespace vardelm;

namespace {

// All an outline tells, or the refusal.
std::string outlineOf(InputText text, const TableReading& reading) {
    try {
        const TableOutline outline = outlineTable(std::move(text), "t.csv", reading);
        std::string shown = "separator " + std::to_string(int{outline.separator}) + (outline.blank ? " blank" : "") +
                            (outline.firstLineNames ? " names" : "") + "\nheader";
        for (const std::string& field : outline.header) shown += " [" + field + "]";
        for (std::size_t k = 0; k < outline.lines.size(); ++k) {
            const TableLineSpan& line = outline.lines[k];
            shown += "\n" + std::to_string(line.number) + ": " + std::to_string(line.offset) + "+" +
                     std::to_string(line.length) + " " + std::to_string(line.fields) + (line.plain ? " plain" : "") +
                     " [" + outline.firstFields[k] + "]";
        }
        return shown;
    } catch (const SpeciesValuesError& error) {
        return error.what();
    }
}

void writeFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// Every reading of `text` in small windows and parts, from memory and from
// a file, on one thread and on three, against `expected`.
void expectEveryReading(const std::string& text, const std::string& expected) {
    const ScratchFolder folder;
    const std::string path = folder / "outline.csv";
    writeFile(path, text);
    for (const std::size_t window : {1, 2, 3, 5, 8, 13, 64, 200, 1000}) {
        for (const unsigned threads : {1u, 3u}) {
            const TableReading reading{threadsOfTheirOwn(threads), window, 1};
            EXPECT_EQ(outlineOf(inputTextOf(text), reading), expected)
                << "[" << text << "] in windows of " << window << " on " << threads << " threads";
            if (window == 13 || window == 200) {
                EXPECT_EQ(outlineOf(openInputText(path), reading), expected)
                    << "[" << text << "] from a file in windows of " << window << " on " << threads << " threads";
            }
        }
    }
    std::remove(path.c_str());
}

TEST(TableLines, HandWorkedOutlines) {
    const struct {
        std::string text;
        const char* outline;
    } cases[] = {
        {"a,b\r\n\r\nc\rd\n \t\n\"x\",y",
         "separator 44 names\nheader [a] [b]\n1: 0+3 2 plain [a]\n2: 5+0 0 plain []\n3: 7+1 1 plain [c]\n"
         "4: 9+1 1 plain [d]\n5: 11+2 0 plain []\n6: 14+5 2 [x]"},
        {"\xEF\xBB\xBF"
         "\r\n 1 ;2\r\n3;4",
         "separator 59\nheader [1] [2]\n1: 3+0 0 plain []\n2: 5+5 2 plain [1]\n3: 12+3 2 plain [3]"},
        {"\"a\" \"b\"\r1 2 3\r\r", "separator 0 names\nheader [a] [b]\n1: 0+7 2 [a]\n2: 8+5 3 [1]\n3: 14+0 0 []"},
        {"x\ty\n\t\n  \n",
         "separator 9 names\nheader [x] [y]\n1: 0+3 2 plain [x]\n2: 4+1 2 plain []\n3: 6+2 0 plain []"},
        {" \n\r\n", "separator 0 blank\nheader\n1: 0+1 0 []\n2: 2+0 0 []"},
        {"\"a\nb\",c\r\n1,2", "separator 44 names\nheader [a\nb] [c]\n1: 0+7 2 [a\nb]\n3: 9+3 2 [1]"},
        {"\"x,y\" , \"z\"\"\" ,, \"w\"\n1,2,3,4,5",
         "separator 44 names\nheader [x,y] [z\"] [] [w]\n1: 0+20 4 [x,y]\n2: 21+9 5 plain [1]"},
        {"\"a\", ,\"b\",,\"c\"\r\n1,\"2,3\" , 4,\"5\"\"\"",
         "separator 44 names\nheader [a] [] [b] [] [c]\n1: 0+14 5 [a]\n2: 16+17 4 [1]"},
        {"a,b\n1,\"2\n", "t.csv:2: column 2: a quote is not closed"},
        {std::string("a,b\r\n1,\0\n", 9), "t.csv:2: character 3 is a NUL byte, which no text holds"},
    };
    for (const auto& c : cases) expectEveryReading(c.text, c.outline);
}

TEST(TableLines, LinesOnTheEdgesOfWindowsAndPartsReadAsInOne) {
    // Tables of lines of every length up to a few blocks, ended by LF, CR
    // LF or CR, blank lines and quoted fields among them.
    const char* const fields[] = {"1", "2.5", "ab", "\"q\"", " ", "", "-0.25e3", "\"a,b\""};
    const char* const ends[] = {"\n", "\r\n", "\r"};
    std::uint32_t state = 2027;
    const auto next = [&](const std::uint32_t n) { return ((state = state * 1103515245u + 12345u) >> 16) % n; };
    for (const char* const separator : {",", "\t", ";", " "}) {
        for (int table = 0; table < 12; ++table) {
            std::string text = table % 5 == 0 ? "\xEF\xBB\xBF" : "";
            const std::uint32_t lines = 1 + next(8);
            for (std::uint32_t line = 0; line < lines; ++line) {
                const std::uint32_t count = next(4) == 0 ? 0 : 1 + next(40);
                for (std::uint32_t f = 0; f < count; ++f) text += (f ? separator : "") + std::string(fields[next(8)]);
                text += ends[table % 4 == 3 ? next(3) : table % 3];
            }
            if (next(2) == 0) text.resize(text.size() - 1);
            const std::string whole = outlineOf(inputTextOf(text), TableReading{{}, text.size() + 1, text.size() + 1});
            expectEveryReading(text, whole);
        }
    }
}

}  // namespace
