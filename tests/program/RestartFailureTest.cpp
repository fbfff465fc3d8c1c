// A restart whose program file is found but cannot be started: the run-time
// error text and status 255, after the terminal was given back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/RedirectedRun.h"
#include "support/TerminalHarness.h"

namespace {

const std::string kAnswersWithRestart = "DATA.TXT\rDIST.TXT\rSTAT.TXT\rCORR.TXT\r0\r2\r0\r0\rY\r";

RedirectedResult restartWithProgramFile(const std::string& contents, mode_t mode) {
    ScratchFolder folder;
    folder.write("DATA.TXT", "");
    folder.write("VARDELM2.EXE", contents);
    chmod(folder.file("VARDELM2.EXE").c_str(), mode);
    RedirectedRun run;
    run.program = VARDELM_BINARY;
    run.workingDirectory = folder.path;
    run.input = kAnswersWithRestart;
    return runRedirected(run);
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(RestartFailure, ProgramFileThatIsNoProgramIsBadFormat) {
    for (const mode_t mode : {mode_t{0755}, mode_t{0644}}) {  // not loadable; not executable
        const RedirectedResult result = restartWithProgramFile("not a program\n", mode);
        EXPECT_EQ(result.exitStatus, 255) << mode;
        EXPECT_TRUE(endsWith(result.output, "? \r\n\r\nrun-time error R6006\r\n- bad format on exec\r\n"))
            << result.output;
    }
}

}  // namespace
