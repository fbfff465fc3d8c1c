// Relative names start from the folder the program was started in, whatever
// that folder is called and however long its path: its name was never typed,
// so the rules for typed names do not hold for it. The typed part keeps them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "output/FaultRun.h"
#include "support/RedirectedRun.h"
#include "support/TerminalHarness.h"

namespace {

using namespace fault;

constexpr RunShape kShape{2, 5, 3};

RedirectedResult runIn(const std::string& folder, const std::string& replies) {
    RedirectedRun run;
    run.program = VARDELM_BINARY;
    run.workingDirectory = folder;
    run.input = replies;
    return runRedirected(run);
}

TEST(CurrentFolder, AnyNameAndLengthOfTheStartingFolderWorks) {
    ScratchFolder referenceFolder;
    const Reference whole = referenceRun(referenceFolder.path, kShape);
    const std::string level(60, 'f');
    const struct {
        const char* what;
        std::string folder;  // below the scratch folder
    } folders[] = {
        {"a path of more than 129 characters", level + "/" + level + "/" + level},
        {"a character outside the screen's set", "\xe6\x95\xb0\xe6\x8d\xae"},
        {"a byte that is not UTF-8", "data\xff"},
        {"a backslash", "a\\b"},
        {"a long path with a name that needs its own spelling", level + "/" + level + "/Caf\xc3\xa9 Data"},
    };
    for (const auto& c : folders) {
        ScratchFolder scratch;
        std::string path = scratch.path;
        for (std::size_t start = 0; start <= c.folder.size();) {
            const std::size_t end = std::min(c.folder.find('/', start), c.folder.size());
            path += "/" + c.folder.substr(start, end - start);
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << c.what;
            start = end + 1;
        }
        writeInputFiles(path, kShape);
        const RedirectedResult result = runIn(path, repliesFor(kShape, "stats.txt", "corr.txt", "data.txt"));
        EXPECT_EQ(result.exitStatus, 0) << c.what << "\n" << result.output;
        EXPECT_EQ(fault::readFile(path + "/stats.txt"), whole.statistics) << c.what;
        EXPECT_EQ(fault::readFile(path + "/corr.txt"), whole.correlograms) << c.what;

        // ".." climbs out of the starting folder; typed names keep their rules.
        ASSERT_EQ(::mkdir((path + "/sub").c_str(), 0755), 0);
        const RedirectedResult up =
            runIn(path + "/sub", repliesFor(kShape, "..\\UP.TXT", "..\\UPCORR.TXT", "..\\DATA.TXT", "../dist.txt"));
        EXPECT_EQ(up.exitStatus, 0) << c.what << "\n" << up.output;
        EXPECT_EQ(fault::readFile(path + "/UP.TXT"), whole.statistics) << c.what;
        const RedirectedResult refused = runIn(path, repliesFor(kShape, "a+b.txt"));
        EXPECT_EQ(refused.exitStatus, 64) << c.what;
    }
}

}  // namespace
