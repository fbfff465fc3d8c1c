// Whole runs whose distance file changes between simulations: the host's
// open call puts a chosen version of DIST.TXT in place just before each
// opening. Every simulation must give the lines that a run on its own
// version throughout gives for it, and a version that cannot be read must
// end the run at that simulation with its failure, the lines of the earlier
// simulations kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "FaultRun.h"
#include "host/HostCalls.h"
#include "support/TerminalHarness.h"

using namespace fault;

namespace {

constexpr RunShape kShape{5, 31, 30};

// The distances |a - b|, row by row, each row ended by CR LF; `edit` may
// change the text of W(a, b) first.
std::string matrixText(const std::map<std::pair<int, int>, std::string>& edits = {}) {
    std::string text;
    for (int a = 1; a <= kShape.species; ++a) {
        for (int b = 1; b <= kShape.species; ++b) {
            const auto edit = edits.find({a, b});
            text += edit != edits.end() ? edit->second : std::to_string(a > b ? a - b : b - a);
            text += ' ';
        }
        text += "\r\n";
    }
    return text;
}

const std::string kRemoved = "(removed)";
const std::string kRefused = "(refused)";

// The versions put in place at the openings of DIST.TXT, in turn.
std::vector<std::string> gVersions;
int gOpening = 0;

int openWithVersion(const char* path, const int flags, const mode_t mode) {
    const std::string name = path;
    if (name.size() >= 9 && name.compare(name.size() - 9, 9, "/DIST.TXT") == 0) {
        const std::string& version = gVersions[static_cast<std::size_t>(gOpening++) % gVersions.size()];
        if (version == kRefused) {
            errno = EACCES;
            return -1;
        }
        if (version == kRemoved)
            ::unlink(path);
        else
            writeFile(path, version);
    }
    return realHostCalls().open(path, flags, mode);
}

void installVersions() { hostCalls().open = openWithVersion; }

// What a run with `text` as its distance file throughout appends.
const Reference& runOn(const std::string& text) {
    static std::map<std::string, Reference> runs;
    const auto known = runs.find(text);
    if (known != runs.end()) return known->second;
    ScratchFolder folder;
    writeInputFiles(folder.path, kShape);
    writeFile(folder.path + "/DIST.TXT", text);
    const ProgramResult result = runProgramInChild(folder.path, repliesFor(kShape));
    EXPECT_EQ(result.status, 0) << result.output;
    return runs[text] =
               Reference{readFile(folder.path + "/STATS.TXT"), readFile(folder.path + "/CORR.TXT"), kShape.classes};
}

struct ChangeCase {
    const char* what;
    std::vector<std::string> versions;  // one for each simulation
    int failing = 0;                    // the simulation whose version fails, with its failure
    int status = 0;
    const char* message = nullptr;
};

TEST(ChangingDistanceFile, EverySimulationSeesItsOwnVersionAndAFailureEndsTheRunThere) {
    const std::string base = matrixText();
    const std::string first = matrixText({{{1, 2}, "2"}});                      // the first value used
    const std::string middle = matrixText({{{16, 20}, "5"}, {{16, 21}, "4"}});  // two values swapped
    const std::string last = matrixText({{{30, 31}, "2"}});                     // the last value used
    const std::string diagonal = matrixText({{{31, 31}, "7"}});                 // the last value, unused
    std::string lookAhead = base;
    lookAhead.replace(lookAhead.size() - 2, 2, "9\r\n");  // the byte after the blank behind the last value
    std::string shorter = base;
    shorter.resize(shorter.size() - 4);  // the last value gone
    const ChangeCase cases[] = {
        {"start, middle, end", {base, first, first, middle, last}},
        {"unused and after", {base, diagonal, base, lookAhead, base + "1 2 3\r\n"}},
        {"same length", {first, base, first, base, first}},
        {"shorter", {base, base, shorter, base, base}, 3, 62, "Input past end of file"},
        {"bad value", {base, middle, matrixText({{{1, 2}, "5.5%"}}), base, base}, 3, 13, "Type mismatch"},
        {"too large", {base, base, base, matrixText({{{31, 30}, "1E39"}}), base}, 4, 6, "Overflow"},
        {"removed", {base, first, kRemoved, base, base}, 3, 53, "File not found"},
        {"refused", {base, base, kRefused, base, base}, 3, 75, "Path/File access error"},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        writeInputFiles(folder.path, kShape);
        gVersions = c.versions;
        gOpening = 0;
        const ProgramResult result = runProgramInChild(folder.path, repliesFor(kShape), installVersions);
        EXPECT_EQ(result.status, c.status) << result.output;
        if (c.message != nullptr) {
            EXPECT_TRUE(reports(result.output, c.message)) << result.output;
        }

        std::string statistics;
        std::string correlograms;
        const int completed = c.failing > 0 ? c.failing - 1 : kShape.simulations;
        for (int i = 1; i <= completed; ++i) {
            const Reference& alone = runOn(c.versions[static_cast<std::size_t>(i - 1)]);
            const auto lines = linesOf(alone.statistics);
            for (int k = (i - 1) * kShape.classes; k < i * kShape.classes; ++k)
                statistics += lines[static_cast<std::size_t>(k)];
            correlograms += linesOf(alone.correlograms)[static_cast<std::size_t>(i - 1)];
        }
        EXPECT_EQ(folder.read("STATS.TXT"), statistics);
        EXPECT_EQ(folder.read("CORR.TXT"), correlograms);
    }
}

}  // namespace
