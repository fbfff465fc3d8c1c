// README's first command, run as a new user runs it: in a fresh clone of the
// repository, on a terminal, with the sample answers of examples/ and a "Y"
// to the closing question, which starts the program again from its banner.
// It builds a second copy of the program, so it takes a while.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ProgramDialogue.h"

using namespace program;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The first line of README's first shell block.
std::string firstCommand(const std::string& readme) {
    const std::size_t block = readme.find("```sh\n");
    if (block == std::string::npos) return {};
    const std::size_t start = block + 6;
    return readme.substr(start, readme.find('\n', start) - start);
}

bool showsBanner(const TerminalHarness& terminal) {
    const std::vector<std::string> rows = terminal.screenRows();
    return rows[0].empty() && rows[1] == kBanner && rows[3] == kVersion && rows[8] == kDataPrompt + "?";
}

TEST(FirstCommand, FromAFreshCloneRestartsOnY) {
    const std::string source = VARDELM_SOURCE_DIR;
    if (!std::filesystem::exists(source + "/.git")) GTEST_SKIP() << "the sources are not a git repository";
    ScratchFolder folder;
    const std::string clone = folder.file("repo");
    ASSERT_EQ(std::system(("git clone -q " + quoted(source) + " " + quoted(clone)).c_str()), 0);
    const std::string command = firstCommand(readFile(clone + "/README.md"));
    ASSERT_FALSE(command.empty()) << "README shows no command";

    TerminalStart start;
    start.program = "/bin/bash";
    start.arguments = {"-c", command};
    start.workingDirectory = clone;
    TerminalHarness terminal(start);
    // The build comes first; only a failing build waits this long.
    ASSERT_TRUE(terminal.waitUntil([&] { return showsBanner(terminal); }, "the banner", kPatience * 120)) << command;

    std::vector<std::string> answers = linesOf(readFile(clone + "/examples/answers.txt"));
    ASSERT_FALSE(answers.empty());
    answers.pop_back();  // the closing answer, "N" there
    for (const std::string& answer : answers) terminal.sendKeys(answer + "\r");
    ASSERT_TRUE(terminal.waitForRow(6, kAnotherAnalysis, kPatience * 4));
    EXPECT_EQ(readFile(clone + "/examples/moran.txt"), readFile(clone + "/examples/expected/moran.txt"));
    EXPECT_EQ(readFile(clone + "/examples/correl.txt"), readFile(clone + "/examples/expected/correl.txt"));

    terminal.sendKeys("Y\r");
    EXPECT_TRUE(terminal.waitUntil([&] { return showsBanner(terminal); }, "the banner of the new start"));
    terminal.sendKeys(keys::kInterrupt);
    ASSERT_TRUE(terminal.waitForText(kKeyPrompt));
    EXPECT_EQ(terminal.pressKeyUntilExit(), 0);
    expectTerminalRestored(terminal);
}

}  // namespace
