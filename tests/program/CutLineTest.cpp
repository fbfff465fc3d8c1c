// A run killed (SIGKILL) while the host has taken only part of a
// simulation's write, as a kill can cut a write at a page boundary: the file
// ends in a cut line, and the next run's lines start on a line of their own,
// each whole, so that the cut line is the only line out of place.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

#include "host/HostCalls.h"
#include "output/FaultRun.h"
#include "support/TerminalHarness.h"

using namespace vardelm;

namespace {

using namespace fault;

constexpr RunShape kShape{3, 11, 10};  // 260 bytes of statistics per simulation
int gStatisticsWrites = 0;

bool isStatisticsFile(int descriptor) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    const std::string path(target, length > 0 ? static_cast<std::size_t>(length) : 0);
    return path.size() >= 10 && path.compare(path.size() - 10, 10, "/STATS.TXT") == 0;
}

// The second simulation's statistics: the host takes 100 bytes, then the
// process is killed.
ssize_t killedInTheSecondWrite(int descriptor, const void* buffer, size_t count) {
    if (!isStatisticsFile(descriptor) || ++gStatisticsWrites < 2) return ::write(descriptor, buffer, count);
    if (::write(descriptor, buffer, 100) != 100) ::_exit(98);
    ::raise(SIGKILL);
    ::_exit(99);
}

TEST(CutLine, TheNextRunStartsOnALineOfItsOwn) {
    ScratchFolder referenceFolder;
    const Reference whole = referenceRun(referenceFolder.path, kShape);

    ScratchFolder folder;
    writeInputFiles(folder.path, kShape);
    const ProgramResult killed =
        runProgramInChild(folder.path, repliesFor(kShape), [] { hostCalls().write = killedInTheSecondWrite; });
    ASSERT_EQ(killed.status, 128 + SIGKILL);
    const std::string fragment = whole.statistics.substr(whole.statisticsOf(1).size(), 100);
    ASSERT_NE(fragment.substr(fragment.size() - 2), "\r\n");
    ASSERT_EQ(folder.read("STATS.TXT"), whole.statisticsOf(1) + fragment);

    ASSERT_EQ(runProgramInChild(folder.path, repliesFor(kShape)).status, 0);
    EXPECT_EQ(folder.read("STATS.TXT"), whole.statisticsOf(1) + fragment + "\r\n" + whole.statistics);
    EXPECT_EQ(folder.read("CORR.TXT"), whole.correlogramsOf(1) + whole.correlograms);
}

}  // namespace
