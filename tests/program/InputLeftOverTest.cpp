// What a batch run leaves of its standard input: the bytes after the last
// one the dialogue took stay for the next reader (the shell's next command),
// whether the run ends regularly, after a failure or by a termination
// signal, and whether the replies come from a file (read ahead in blocks) or
// through a pipe (read byte by byte).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string_view>

#include "host/HostCalls.h"
#include "output/FaultRun.h"

namespace {

using namespace fault;

constexpr std::string_view kAfterTheReplies = "the next command's input\n";

enum class Ending { Regular, Failure, Signal };

struct LeftOverCase {
    const char* name;
    Ending ending;
    bool pipe;
};

void PrintTo(const LeftOverCase& test, std::ostream* out) { *out << test.name; }

int signallingOpen(const char* path, const int flags, const mode_t mode) {
    static int distanceOpenings = 0;
    if (std::string_view(path).ends_with("DIST.TXT") && ++distanceOpenings == 2) ::raise(SIGTERM);
    return realHostCalls().open(path, flags, mode);
}

// The program runs in a child process of its own; when it has ended, this
// process reads the rest of the shared standard input and writes it to
// standard output, behind the transcript. Returns the program's status.
int runThenCopyTheRest(const Ending ending) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (ending == Ending::Signal) hostCalls().open = signallingOpen;
        char name[] = "VARDELM2.EXE";
        char* arguments[] = {name, nullptr};
        ::_exit(runProgram(arguments));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This process holds the pipe's other end too (it was made for a program
    // that starts anew), so the rest is what the pipe holds now: the test
    // wrote all of it in one write, which came before the first reply.
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    char buffer[256];
    for (ssize_t got; (got = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0;)
        if (::write(STDOUT_FILENO, buffer, static_cast<std::size_t>(got)) != got) return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

class InputLeftOver : public testing::TestWithParam<LeftOverCase> {};

TEST_P(InputLeftOver, IsWhatFollowsTheLastReplyTaken) {
    const LeftOverCase& c = GetParam();
    const RunShape shape{2, 5, 3};
    ScratchFolder folder;
    writeInputFiles(folder.path, shape);
    // The failure is the missing data file, found after the class limits; the
    // signal comes at the second opening of the distance file. Either way the
    // closing reply "N" is not taken.
    const std::string replies =
        repliesFor(shape, "STATS.TXT", "CORR.TXT", c.ending == Ending::Failure ? "NONE.TXT" : "DATA.TXT");
    const std::string untaken = c.ending == Ending::Regular ? "" : "N\r";
    RedirectedRun run;
    run.body = [&] { return runThenCopyTheRest(c.ending); };
    run.workingDirectory = folder.path;
    run.input = replies + std::string(kAfterTheReplies);
    run.inputThroughPipe = c.pipe;
    const RedirectedResult result = runRedirected(run);
    EXPECT_EQ(result.exitStatus, c.ending == Ending::Regular ? 0 : c.ending == Ending::Failure ? 53 : 128 + SIGTERM);
    const std::string rest = untaken + std::string(kAfterTheReplies);
    ASSERT_GE(result.output.size(), rest.size());
    EXPECT_EQ(result.output.substr(result.output.size() - rest.size()), rest);
    // The transcript never shows a reply, so none was left behind for the
    // next reader, and nothing of the rest went into the replies.
    EXPECT_EQ(result.output.find("DIST.TXT"), std::string::npos);
    if (c.ending == Ending::Regular) {
        EXPECT_TRUE(result.output.ends_with("[Y/N]?\r\n? \r\n" + rest));
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, InputLeftOver,
                         testing::Values(LeftOverCase{"RegularEndFromAFile", Ending::Regular, false},
                                         LeftOverCase{"RegularEndThroughAPipe", Ending::Regular, true},
                                         LeftOverCase{"FailureFromAFile", Ending::Failure, false},
                                         LeftOverCase{"FailureThroughAPipe", Ending::Failure, true},
                                         LeftOverCase{"SignalFromAFile", Ending::Signal, false},
                                         LeftOverCase{"SignalThroughAPipe", Ending::Signal, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
