// The plain number files of the companion: decimal numbers of the C locale
// separated by blanks or by commas, anything else refused naming the file,
// the line, the value and its text.
#include <gtest/gtest.h>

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
    EXPECT_EQ(readNumberFile(path, 4, "4", NumberFileReading{NumberRules::classic, "", nullptr}),
              (std::vector<double>{1, 0, 12, 0}));
    try {
        readNumberFile(path, 4, "4");
        ADD_FAILURE();
    } catch (const CommandError& error) {
        EXPECT_NE(error.message.find("v.txt:1: value 2, \"NA\", is not a number"), std::string::npos) << error.message;
    }
}

}  // namespace
