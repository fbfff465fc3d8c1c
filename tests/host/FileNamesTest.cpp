/*
 * Checks how a typed DOS-style name becomes a full name or a failure number, and how device names
 * are recognised and refused. formFullName joins the typed text to the current folder level by
 * level and yields two parallel lists, the levels in capitals and the spellings as typed. The
 * tables compare its result as a single string, made by outcome. Device names go through
 * deviceNamed and deviceRefusal instead, where the current folder plays no part.
 */
#include "host/FileNames.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Failures.h"

using namespace vardelm;

namespace {

struct NameCase {
    std::string typed;
    std::string fullName;  // empty when the name fails
    int failure;
};

// The current folder used throughout: C:\WORK\Main, the host's /WORK/Main.
constexpr std::string_view kFolder = "WORK/Main";

// Gives the full name or "failure N" as one string, so a mismatch shows which of the two came out.
// An empty folder means the root of the drive, while nullopt means the current folder is not
// known.
std::string outcome(const std::string& typed, std::optional<std::string_view> folder) {
    std::string text;
    const int failure = failureOf([&] { text = fullNameText(formFullName(typed, folder)); });
    return failure != 0 ? "failure " + std::to_string(failure) : text;
}

TEST(FileNames, TypedNamesGiveTheirFullNamesOrTheirFailures) {
    // Thirteen levels of eight letters: "C:\" and these are 119 characters.
    std::string deep;
    // Adding "\ABCDE.XYZ" to the 119 characters makes 129, the most that is accepted; one more
    // letter in the name makes 130 and fails. A fourth extension letter is cut off and does not
    // count.
    for (int i = 0; i < 13; ++i) deep += (i == 0 ? "" : "\\") + std::string(8, 'A');
    // A part without a dot is split after eight letters: "abcdefghijk" gives ABCDEFGH.IJK and
    // further letters are dropped, yet nine letters before a typed dot fail with 64. From
    // WORK\Main two ".." reach the root and a third fails. The current folder belongs to C:, so
    // "d:data" fails with 68 while "D:\data" is formed.
    const NameCase cases[] = {
        {"", "", 52},
        {"data.txt", "C:\\WORK\\MAIN\\DATA.TXT", 0},
        {"Data", "C:\\WORK\\MAIN\\DATA", 0},
        {"c:data", "C:\\WORK\\MAIN\\DATA", 0},
        {"C:\\x\\y.z", "C:\\X\\Y.Z", 0},
        {"c:/x/y.z", "C:\\X\\Y.Z", 0},
        {"/a\\b", "C:\\A\\B", 0},
        {"d:data", "", 68},
        {"1:data", "", 68},
        {"D:\\data", "D:\\DATA", 0},  // the host refuses the drive when opening
        {"..\\x", "C:\\WORK\\X", 0},
        {"../../x", "C:\\X", 0},
        {"..\\..\\..\\x", "", 64},
        {"\\..", "", 64},
        {".\\x", "C:\\WORK\\MAIN\\X", 0},
        {"a\\.\\b", "C:\\WORK\\MAIN\\A\\B", 0},
        {"a\\..\\b", "C:\\WORK\\MAIN\\B", 0},
        {"a\\..", "C:\\WORK\\MAIN\\", 0},
        {".", "C:\\WORK\\MAIN\\", 0},
        {"C:", "C:\\WORK\\MAIN\\", 0},
        {"\\", "C:\\", 0},
        {"x\\", "C:\\WORK\\MAIN\\X\\", 0},
        {"a\\\\b", "C:\\WORK\\MAIN\\A\\\\B", 0},
        // 8 + 3
        {"abcdefgh.txt", "C:\\WORK\\MAIN\\ABCDEFGH.TXT", 0},
        {"abcdefghijk", "C:\\WORK\\MAIN\\ABCDEFGH.IJK", 0},
        {"abcdefghijklmn", "C:\\WORK\\MAIN\\ABCDEFGH.IJK", 0},
        {"abcdefghi.txt", "", 64},
        {"abcdefgh.", "C:\\WORK\\MAIN\\ABCDEFGH", 0},
        {"abc.defgh", "C:\\WORK\\MAIN\\ABC.DEF", 0},
        {"abc.", "C:\\WORK\\MAIN\\ABC", 0},
        {"a.b.c", "", 64},
        {"abc.defg.h", "", 64},
        {".abc", "", 64},
        {"...", "", 64},
        {"a\\...\\b", "", 64},
        {"a\\.b\\c", "", 64},
        {"longfoldername\\x", "C:\\WORK\\MAIN\\LONGFOLD.ERN\\X", 0},
        // characters
        {"my data.txt", "C:\\WORK\\MAIN\\MY DATA.TXT", 0},
        {"a.txt ", "C:\\WORK\\MAIN\\A.TXT", 0},
        {"caf\x82.txt", "C:\\WORK\\MAIN\\CAF\x82.TXT", 0},
        {"x*", "", 64},
        {"x?.txt", "", 64},
        {"a+b", "", 64},
        {"a,b", "", 64},
        {"a;b", "", 64},
        {"a<b", "", 64},
        {"a=b", "", 64},
        {"a>b", "", 64},
        {"a[b", "", 64},
        {"a]b", "", 64},
        {"a|b", "", 64},
        {"a\"b", "", 64},
        {"a:b", "", 68},  // the drive A
        {"ab:c", "", 64},
        {"c:a:b", "", 64},
        {"a\tb", "", 64},
        {"LPT4:", "", 64},
        {"LPT1", "C:\\WORK\\MAIN\\LPT1", 0},
        {"x\\y*\\..\\z", "", 64},
        // the limit of 129 characters
        {"\\" + deep + "\\abcde.xyz", "C:\\" + deep + "\\ABCDE.XYZ", 0},
        {"\\" + deep + "\\abcde.xyzw", "C:\\" + deep + "\\ABCDE.XYZ", 0},
        {"\\" + deep + "\\abcdef.xyz", "", 64},
        {"\\" + deep + "\\abcde.xyz\\", "", 64},
        {"\\" + deep + "\\abcde.xyz\\..\\x", "", 64},
    };
    for (const NameCase& c : cases) {
        const std::string expected = c.failure != 0 ? "failure " + std::to_string(c.failure) : c.fullName;
        EXPECT_EQ(outcome(c.typed, kFolder), expected) << "typed: " << c.typed;
    }
}

// The current folder is the host's: however long it is and whatever bytes
// its levels hold, only the typed part counts toward the limit and obeys the
// rules. ".." climbs out of it level by level.
TEST(FileNames, TheCurrentFolderIsOutsideTheRulesAndCanBeUnknown) {
    EXPECT_EQ(outcome("x", ""), "C:\\X");
    EXPECT_EQ(outcome("x", std::nullopt), "failure 76");
    EXPECT_EQ(outcome("c:x", std::nullopt), "failure 76");
    // A name that starts at the root does not need the unknown folder.
    EXPECT_EQ(outcome("\\x", std::nullopt), "C:\\X");
    const std::string longFolder(300, 'F');
    EXPECT_EQ(outcome("ab", longFolder), "C:\\" + longFolder + "\\AB");
    EXPECT_EQ(outcome("..\\ab", longFolder), "C:\\AB");
    EXPECT_EQ(outcome("a+b", longFolder), "failure 64");
    // The host's folder is split at "/" alone, so a backslash, a semicolon or the byte 0xFF stays
    // inside its level.
    const FullName odd = formFullName("x", "a\\b/c;d/e\xff");
    EXPECT_EQ(odd.spellings, (std::vector<std::string>{"a\\b", "c;d", "e\xff", "x"}));
    EXPECT_EQ(odd.hostLevels, 3u);
    EXPECT_EQ(odd.currentFolderLevels, 3u);
    const FullName up = formFullName("..\\..\\y", "a/b/c");
    EXPECT_EQ(up.spellings, (std::vector<std::string>{"a", "y"}));
    // Counts the folder levels left after "..", here 1 of 3, while currentFolderLevels keeps the
    // depth the folder had at the start.
    EXPECT_EQ(up.hostLevels, 1u);
    EXPECT_EQ(up.currentFolderLevels, 3u);

    // The typed part alone is held to 129 characters: "C:\" and 125 more.
    std::string deep;
    // Thirteen levels with their separators are 117 characters; "abcde.xyz" makes 126 and "C:\"
    // 129, so one letter more is refused.
    for (int i = 0; i < 13; ++i) deep += std::string(8, 'D') + "\\";
    EXPECT_EQ(outcome(deep + "abcde.xyz", longFolder), "C:\\" + longFolder + "\\" + deep + "ABCDE.XYZ");
    EXPECT_EQ(outcome(deep + "abcdef.xyz", longFolder), "failure 64");
}

TEST(FileNames, LevelsKeepTheTypedSpelling) {
    const FullName name = formFullName("..\\Sub\\NewFileNam", kFolder);
    // Stops the test on a wrong count, because the lines below index into the lists.
    ASSERT_EQ(name.levels.size(), 3u);
    EXPECT_EQ(name.spellings[0], "WORK");
    EXPECT_EQ(name.levels[1], "SUB");
    EXPECT_EQ(name.spellings[1], "Sub");
    // Ten letters are split into eight and two; the spelling gets the same dot but keeps its case.
    EXPECT_EQ(name.levels[2], "NEWFILEN.AM");
    EXPECT_EQ(name.spellings[2], "NewFileN.am");
}

// The text before the first colon must be a whole device name, in capitals or not, and what
// follows the colon is ignored. "C:KYBD:" is not the keyboard, since only "C" stands before its
// first colon.
TEST(FileNames, DeviceNames) {
    EXPECT_EQ(deviceNamed("KYBD:"), Device::Keyboard);
    EXPECT_EQ(deviceNamed("kybd:"), Device::Keyboard);
    EXPECT_EQ(deviceNamed("Com1:9600,N,8,1"), Device::SerialPort1);
    EXPECT_EQ(deviceNamed("COM2:"), Device::SerialPort2);
    EXPECT_EQ(deviceNamed("scrn:"), Device::Screen);
    EXPECT_EQ(deviceNamed("CONS:"), Device::Console);
    EXPECT_EQ(deviceNamed("lpt1:"), Device::Printer1);
    EXPECT_EQ(deviceNamed("LPT2:"), Device::Printer2);
    EXPECT_EQ(deviceNamed("LPT3:x"), Device::Printer3);
    EXPECT_EQ(deviceNamed("PIPE:"), Device::Pipe);
    EXPECT_EQ(deviceNamed("KYBD"), std::nullopt);
    EXPECT_EQ(deviceNamed("KYBDX:"), std::nullopt);
    EXPECT_EQ(deviceNamed("COM3:"), std::nullopt);
    EXPECT_EQ(deviceNamed("C:KYBD:"), std::nullopt);

    // Holds the expected failure for each mode, 0 where the device is allowed. The keyboard can be
    // read but not appended to, and the serial ports allow both.
    struct Row {
        Device device;
        int reading;
        int appending;
    };
    const Row rows[] = {
        {Device::Keyboard, 0, 54},  {Device::SerialPort1, 0, 0}, {Device::SerialPort2, 0, 0},
        {Device::Screen, 54, 54},   {Device::Console, 54, 54},   {Device::Printer1, 54, 54},
        {Device::Printer2, 54, 54}, {Device::Printer3, 54, 54},  {Device::Pipe, 68, 68},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(deviceRefusal(row.device, FileMode::Reading), row.reading) << static_cast<int>(row.device);
        EXPECT_EQ(deviceRefusal(row.device, FileMode::Appending), row.appending) << static_cast<int>(row.device);
    }
}

}  // namespace
