// A run started with its standard input closed: an input that has ended, as
// /dev/null is.
#include <gtest/gtest.h>

#include <unistd.h>

#include "output/FaultRun.h"
#include "support/TerminalHarness.h"

namespace {

using namespace fault;

TEST(ClosedHandles, AClosedStandardInputHasEnded) {
    ScratchFolder folder;
    const ProgramResult result = runProgramInChild(folder.path, "", [] { ::close(STDIN_FILENO); });
    EXPECT_EQ(result.status, 62);
    EXPECT_TRUE(reports(result.output, "Input past end of file")) << result.output;
}

}  // namespace
