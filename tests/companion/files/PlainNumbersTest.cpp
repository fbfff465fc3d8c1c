// The plain number files of the companion: decimal numbers of the C locale
// separated by blanks or by commas, anything else refused naming the file,
// the line, the value and its text.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "companion/files/CommandError.h"
#include "companion/files/NumberFile.h"
#include "companion/files/PlainNumbers.h"
#include "support/ScratchFolder.h"

using namespace vardelm;

namespace {

// The values of `text` read in blocks of `block` bytes, or the message.
std::string readIn(const std::string& text, const std::size_t wanted, const std::size_t block,
                   std::vector<double>& values) {
    PlainNumberScan scan = startPlainNumbers("v.txt", wanted);
    try {
        for (std::size_t i = 0; i < text.size(); i += block)
            scanPlainNumbers(scan, std::string_view(text).substr(i, block));
        endPlainNumbers(scan);
    } catch (const CommandError& error) {
        return error.message;
    }
    values = scan.values;
    if (scan.extra > 0) return std::to_string(scan.extra) + " more";
    return "";
}

// The same read as whole lines in pieces for `threads` threads, the items
// run one after another from the last, with what follows the last line end
// as a block; `upperOf` keeps only the values right of a matrix's diagonal.
std::string readInPieces(const std::string& text, const std::size_t wanted, const unsigned threads,
                         std::vector<double>& values, const std::size_t upperOf = 0) {
    const ParallelWork work{threads, [](const std::size_t count, const std::function<void(std::size_t)>& item) {
                                for (std::size_t k = count; k-- > 0;) item(k);
                            }};
    PlainNumberScan scan = startPlainNumbers("v.txt", wanted, upperOf);
    try {
        const std::size_t lines = throughLastLineEnd(text);
        scanPlainNumberLines(scan, std::string_view(text).substr(0, lines), work);
        scanPlainNumbers(scan, std::string_view(text).substr(lines));
        endPlainNumbers(scan);
    } catch (const CommandError& error) {
        return error.message;
    }
    values = scan.values;
    if (scan.extra > 0) return std::to_string(scan.extra) + " more";
    return "line shape " + std::to_string(scan.valueLines) + " " + std::to_string(scan.width) + " " +
           std::to_string(scan.evenLines);
}

// The line shape of a scan in one block, as readInPieces gives it.
std::string readWhole(const std::string& text, const std::size_t wanted, std::vector<double>& values,
                      const std::size_t upperOf = 0) {
    PlainNumberScan scan = startPlainNumbers("v.txt", wanted, upperOf);
    try {
        scanPlainNumbers(scan, text);
        endPlainNumbers(scan);
    } catch (const CommandError& error) {
        return error.message;
    }
    values = scan.values;
    if (scan.extra > 0) return std::to_string(scan.extra) + " more";
    return "line shape " + std::to_string(scan.valueLines) + " " + std::to_string(scan.width) + " " +
           std::to_string(scan.evenLines);
}

TEST(PlainNumbers, PiecesOfLinesReadAsTheWholeText) {
    // Each text is cut at every line end for enough threads; the first
    // problem in the file is refused even where a later piece has one too.
    const std::string cases[] = {
        "1 2 3\n4 5 6\n7 8 9\n",
        "1 2\r\n3 4\r\n\r\n5 6\r7 8\r",
        "\xEF\xBB\xBF"
        "1 2\n3 4\n",
        "1\n2\n3\n4\n5\n6\n",        // the separator never decided
        "1\n2\n3 4\n5 6\n7\n",       // decided by a later piece: blanks
        "1\n2\n3,4\n5,6\n7\n",       // commas
        "1\n2\n3\n4,5\n6 7\n8 9\n",  // commas, then blanks refused
        "1\n2\n3 4\n5,6\n7\n",       // blanks, then a value with a comma
        "1 2\n3 x\n5 y\n7 8\n",      // two problems: the first one
        "1,2\n3,,4\n5 6\n",
        "1,2,\n3\n",
        "1 2\n3 4 5\n6 7\n",                       // uneven lines
        "1 2 3 4 5 6 7 8 9 10 11\n12 x\n",         // a problem beyond the values wanted
        "1 2 3 4 5\n6 7 8 9 10\n11 12 13\n14 15",  // the rest after the last line end
        "1 2\n3 4\n5 6\n7 8\n9 1e999\n",
        "\n\n\n1\n\n\n",
    };
    for (const std::string& text : cases) {
        std::vector<double> whole;
        const std::string expected = readWhole(text, 10, whole);
        for (const unsigned threads : {2u, 3u, 16u}) {
            std::vector<double> values;
            EXPECT_EQ(readInPieces(text, 10, threads, values), expected) << text << " on " << threads;
            EXPECT_EQ(values, whole) << text << " on " << threads;
        }
    }
}

TEST(PlainNumbers, PiecesOfRandomLinesReadAsTheWholeText) {
    // Lines of a few fields drawn from numbers, separators and faults.
    const char* const fields[] = {"1", "-2.5", "3e2", "0", ",", ", ", " ", "\t", "x", "\r\n", "\n", "\r", "7.25"};
    std::uint64_t state = 12345;
    const auto draw = [&](const std::size_t bound) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::size_t>((state >> 33) % bound);
    };
    for (int trial = 0; trial < 3000; ++trial) {
        std::string text;
        const bool clean = trial % 2 == 0;  // half without faults, so that most are read whole
        const std::size_t length = 1 + draw(40);
        for (std::size_t k = 0; k < length; ++k) {
            std::size_t f = draw(std::size(fields));
            if (clean && (f == 4 || f == 5 || f == 8)) f = 6;
            text += fields[f];
            if (f < 4 || f == 12) text += draw(2) ? " " : "\n";
        }
        for (const std::size_t upperOf : {std::size_t{0}, std::size_t{3}}) {
            std::vector<double> whole;
            const std::string expected = readWhole(text, 9, whole, upperOf);
            std::vector<double> values;
            EXPECT_EQ(readInPieces(text, 9, 1 + static_cast<unsigned>(draw(8)), values, upperOf), expected) << text;
            EXPECT_EQ(values, whole) << text;
        }
    }
}

TEST(PlainNumbers, OnlyTheValuesRightOfTheDiagonalKept) {
    const std::string matrix = "0 1 2 3\n1 0 4 5\n2 4 0 6\n3 5 6 x\n";
    std::vector<double> values;
    EXPECT_EQ(readWhole("0 1 2 3\n1 0 4 5\n2 4 0 6\n3 5 6 0\n", 16, values, 4), "line shape 4 4 1");
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    values.clear();
    EXPECT_EQ(readInPieces("0 1 2 3\n1 0 4 5\n2 4 0 6\n3 5 6 0\n", 16, 4, values, 4), "line shape 4 4 1");
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    // The values left of it are read and checked all the same.
    EXPECT_EQ(readInPieces(matrix, 16, 4, values, 4), "v.txt:4: value 16, \"x\", is not a number");
}

TEST(PlainNumbers, ValuesSeparatedByBlanksOrByCommas) {
    const struct {
        std::string text;
        std::vector<double> values;
    } cases[] = {
        {"1 2\t3\r\n4\r5\n6", {1, 2, 3, 4, 5, 6}},
        {"\n\n  -1.5e2 +.25 \r\n\r\n", {-150, 0.25}},
        {"1,2, 3\n4 ,5 , 6\n", {1, 2, 3, 4, 5, 6}},
        {"1\n2,3\n", {1, 2, 3}},  // the first line decides nothing
        {"\xEF\xBB\xBF"
         "7 8",
         {7, 8}},
        {std::string("1 2 ") + std::string(300, '0') + "3", {1, 2, 3}},
        {"0.1 1e-300 -0", {0.1, 1e-300, -0.0}},
    };
    for (const auto& c : cases) {
        for (const std::size_t block : {c.text.size() + 1, std::size_t{1}, std::size_t{2}}) {
            std::vector<double> values;
            EXPECT_EQ(readIn(c.text, c.values.size(), block, values), "") << c.text;
            EXPECT_EQ(values, c.values) << c.text << " in blocks of " << block;
        }
    }
    std::vector<double> values;
    EXPECT_EQ(readIn("1 2 3 x y", 2, 4, values), "3 more");  // what follows is only counted
}

TEST(PlainNumbers, RefusalsNameTheLineTheValueAndItsText) {
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"1 2\n3 NA\n", "v.txt:2: value 4, \"NA\", is not a number"},
        {"NaN", "v.txt:1: value 1, \"NaN\", is not a number"},
        {"1 inf", "value 2, \"inf\", is not a number"},
        {"abc", "\"abc\", is not a number"},
        {"0x1F", "\"0x1F\", is not a number"},
        {"--1", "\"--1\", is not a number"},
        {"12abc", "\"12abc\", is not a number"},
        {"1.2.3", "\"1.2.3\", is not a number"},
        {"1 1,5 2", "v.txt:1: value 2, \"1,5\", is not a number (a decimal point, not a comma, marks the fraction)"},
        {"1,5 2,5", "v.txt:1: values 2 and 3 are separated by blanks, where the file separates its values by commas"},
        {"1,,2", "v.txt:1: value 2 is empty (two commas with nothing between)"},
        {"1,2,\n3", "v.txt:1: value 3 is empty (a comma ends the line)"},
        {"1,2\n,3", "v.txt:2: value 3 is empty (a comma with no value before it on its line)"},
        {"1,2,", "value 3 is empty (a comma ends the file)"},
        {"1e400", "\"1e400\", is beyond the range of doubles (magnitudes up to 1.8e308)"},
        {"1" + std::string(400, '0'), "is beyond the range of doubles"},
        {"1e-400",
         "\"1e-400\", is too close to 0 for a double (nonzero magnitudes from 2.2e-308 on); write 0 for zero"},
        {"5e-324", "\"5e-324\", is too close to 0"},
        {std::string("1 2\0"
                     "3",
                     5),
         "value 2, \"2\\x003\", is not a number"},
        {"1 " + std::string(70000, '7'),
         "value 2, \"7777777777777777777777777777777777777777...\" (70000 characters), is not a number"},
        {"1 2 3 &H1F", "\"&H1F\", is not a number"},
        {"1D5", "\"1D5\", is not a number"},
    };
    for (const auto& c : cases) {
        for (const std::size_t block : {c.text.size() + 1, std::size_t{3}}) {
            std::vector<double> values;
            const std::string message = readIn(c.text, 4, block, values);
            EXPECT_NE(message.find(c.message), std::string::npos) << message << "\nwhere expected: " << c.message;
        }
    }
}

TEST(PlainNumbers, TheClassicItemRulesStayAtHand) {
    ScratchFolder folder;
    folder.write("v.txt", "1 NA 12abc\r\n\r\n");
    const std::string path = folder.path + "/v.txt";
    // The classic rules read NA as 0, 12abc as 12 and the empty line as 0.
    EXPECT_EQ(readNumberFile(path, 4, "4", NumberFileReading{NumberRules::classic, "", nullptr, 0, {}}),
              (std::vector<double>{1, 0, 12, 0}));
    try {
        readNumberFile(path, 4, "4");
        ADD_FAILURE();
    } catch (const CommandError& error) {
        EXPECT_NE(error.message.find("v.txt:1: value 2, \"NA\", is not a number"), std::string::npos) << error.message;
    }
}

}  // namespace
