// `vardelm` as a process: numbers of options refused by the option parser,
// an unknown subcommand named, the interrupt and termination signals seen
// inside a long simulation, whole simulations kept, a kill that leaves no
// temporary file, and threads that the system will not start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "CompanionRun.h"

namespace {

using companion::linesOf;
using companion::runCompanion;

// Runs the program as a separate process and judges it by its exit status, its messages and what
// it leaves in the folder. Runs that end by themselves go through runCompanion. Signals need a
// live process id, so runWatched starts the program in a grandchild and calls a test's `act` until
// that reports its signal sent; catches and outputSize read /proc to tell `act` when the moment
// has come. The grandchild's status then comes back as the child's.
const char* kDistances = "0 1 3 3\r\n1 0 3 3\r\n3 3 0 1\r\n3 3 1 0\r\n";

// The list ends with --csv and no value, so the caller must append the CSV's name before any other
// option. The value of --species is at index 6, where a test replaces it.
std::vector<std::string> analyseArguments(const std::string& simulations) {
    return {"analyse", "--data",        "data.txt",  "--dist",   "dist.txt", "--species",
            "4",       "--simulations", simulations, "--limits", "0,2,4",    "--csv"};
}

// Sorted because directory order is unspecified. Hidden files are listed too, so a temporary left
// behind cannot escape the comparison.
std::vector<std::string> entriesOf(const ScratchFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Process, NumbersOutOfRangeAndUnknownWordsRefusedNamingThem) {
    ScratchFolder folder;
    folder.write("dist.txt", kDistances);
    folder.write("data.txt", "1 2 3 5\r\n");
    struct Case {
        std::vector<std::string> extra;
        const char* named;
    };
    // 18446744073709551616 is 2^64, one more than a 64-bit unsigned number holds, so a parser that
    // wrapped round would read 0. In the same way -1 would turn into a huge count.
    const Case cases[] = {
        {{"--permutations", "-1"}, "--permutations: \"-1\" is not a whole number"},
        {{"--seed", "-1"}, "--seed: \"-1\" is not a whole number"},
        {{"--seed", "18446744073709551616"}, "--seed: 18446744073709551616 is not a whole number"},
        {{"--permutations", "1.5"}, "--permutations: \"1.5\" is not a whole number"},
        {{"--threads", "-1"}, "--threads: \"-1\" is not a whole number"},
        {{"--threads", "100000"}, "--threads: 100000 is not a whole number from 0 to 1024"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = analyseArguments("1");
        arguments.push_back("out.csv");
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const RedirectedResult result = runCompanion(folder, arguments);
        EXPECT_EQ(result.exitStatus, 2) << c.named;
        EXPECT_NE(result.errorOutput.find(c.named), std::string::npos) << result.errorOutput;
    }
    std::vector<std::string> species = analyseArguments("1");
    // Index 6 is the value of --species; out.csv then completes the open --csv.
    species[6] = "-1";
    species.push_back("out.csv");
    const std::vector<std::string> blanks = {"classes", "--dist", "dist.txt", "--species", "4", "--limits", "0 3 6"};
    const std::vector<std::string> octal = {"classes", "--dist", "dist.txt", "--species", "04", "--limits", "0,3,6"};
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* said;
    } whole[] = {
        {species, 2, "--species: \"-1\" is not a whole number"},
        {{"classes", "--dist", "dist.txt", "--species", "-4", "--limits", "0,3"}, 2, "--species: \"-4\""},
        {{"summary", "--stats", "s", "--corr", "c", "--classes", "-2"}, 2, "--classes: \"-2\""},
        {{"frobnicate", "--data", "x"}, 2, "unknown subcommand frobnicate"},
        {blanks, 2, "the limits are separated by commas"},
        {octal, 0, "class  lower"},  // a leading zero is not another base
    };
    for (const auto& c : whole) {
        const RedirectedResult result = runCompanion(folder, c.arguments);
        EXPECT_EQ(result.exitStatus, c.status) << c.said;
        // The case that succeeds prints its table on standard output, so both streams are joined
        // and one check serves the whole list.
        EXPECT_NE((result.errorOutput + result.output).find(c.said), std::string::npos)
            << result.errorOutput << result.output;
    }
    EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"data.txt", "dist.txt"}));
}

// The run of the companion in a grandchild, watched by the child: `act`
// is given the grandchild's process id until it returns true (at most a
// generous while), the child's status is the grandchild's, or 99 when
// `act` never returned true.
RedirectedResult runWatched(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                            const std::function<bool(pid_t)>& act) {
    RedirectedRun run;
    run.workingDirectory = folder.path;
    // Longer than the 120 + 60 seconds the body may take, so that the body can report 98 or 99
    // before this timeout ends it.
    run.timeout = Milliseconds{240000};
    run.body = [&] {
        const pid_t pid = ::fork();
        // _exit keeps the grandchild, should the exec fail, from running on into the watching code
        // or the exit handlers it inherited.
        if (pid == 0) {
            ::_exit(companion::execCompanion(arguments));
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        bool acted = false;
        // Asks `act` every 10 ms. The grandchild is not waited for in this loop, so even if it has
        // ended its process id is not given to another process, and a signal cannot reach a
        // stranger.
        while (!acted && std::chrono::steady_clock::now() < deadline) {
            acted = act(pid);
            if (!acted) ::usleep(10000);
        }
        // Stopped or not, the program must end within the generous while.
        int waitStatus = 0;
        for (;;) {
            // WNOHANG returns at once while the program runs, which lets the loop keep an eye on
            // the clock.
            if (::waitpid(pid, &waitStatus, WNOHANG) == pid) break;
            if (std::chrono::steady_clock::now() > deadline + std::chrono::seconds(60)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &waitStatus, 0);
                return 98;
            }
            ::usleep(10000);
        }
        // 99 replaces the program's own status when `act` did not succeed, so a run that ended too
        // early is not taken for a stopped one. A death by signal is expected to arrive as 128
        // plus its number.
        return acted ? exitStatusOf(waitStatus) : 99;
    };
    return runRedirected(run);
}

// True once the process catches the signal.
bool catches(const pid_t pid, const int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The mask is hexadecimal, with bit n - 1 standing for signal n: SIGINT (2) is bit 1 and
    // SIGTERM (15) bit 14, so 4002 means both are caught. If the process is gone the file cannot
    // be read, and the result is false.
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// The size of the file the process writes into `folder` other than the
// inputs, or -1 while it has none open.
long long outputSize(const pid_t pid, const std::string& folder) {
    std::error_code error;
    // Each entry is a link to a file the process has open. This finds an output that has no name
    // in the folder yet. An error, as when the process has ended, gives an empty loop instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // rfind at position 0 tests the beginning of the path. The inputs are told apart by
        // ".txt", so an output watched this way must not have that in its path, nor may the
        // folder.
        if (target.rfind(folder + "/", 0) != 0 || target.find(".txt") != std::string::npos) continue;
        struct stat status {};
        // stat goes through the /proc link to the open file itself, so it works for an unnamed
        // file too.
        if (::stat(entry.path().c_str(), &status) == 0) return status.st_size;
    }
    return -1;
}

TEST(Process, SignalInsideALongSimulationStopsTheRunSaying) {
    for (const int signal : {SIGINT, SIGTERM}) {
        ScratchFolder folder;
        folder.write("dist.txt", kDistances);
        folder.write("data.txt", "1 2 3 5\r\n");
        std::vector<std::string> arguments = analyseArguments("1");
        // So many permutations cannot end within the test, which puts the signal inside the first
        // simulation.
        for (const char* word : {"out.csv", "--permutations", "1000000000000000"}) arguments.push_back(word);
        const RedirectedResult result = runWatched(folder, arguments, [&](const pid_t pid) {
            // Both conditions are needed: before the handler is in place the signal would simply
            // kill the program, and before the output is open the run may still be checking its
            // options.
            if (!catches(pid, signal) || outputSize(pid, folder.path) < 0) return false;
            ::kill(pid, signal);
            return true;
        });
        // The same status for both signals: 130 is 128 + 2, while a death by SIGTERM would give
        // 128 + 15 = 143. The program must therefore have ended by its own exit.
        EXPECT_EQ(result.exitStatus, 130) << result.errorOutput;
        EXPECT_NE(result.errorOutput.find("interrupted before the first simulation was done"), std::string::npos)
            << result.errorOutput;
        EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"data.txt", "dist.txt"}));
    }
}

TEST(Process, InterruptKeepsTheFinishedSimulations) {
    ScratchFolder folder;
    folder.write("dist.txt", kDistances);
    std::ostringstream data;
    for (int s = 0; s < 20000; ++s) data << s % 7 << " " << s % 5 << " " << s % 3 << " " << s % 11 << "\r\n";
    folder.write("data.txt", data.str());
    std::vector<std::string> arguments = analyseArguments("20000");
    std::vector<std::string> first = analyseArguments("20000");
    for (const char* word : {"-", "--permutations", "1", "--range", "1-1"}) first.push_back(word);
    // A cheap run of one simulation and one permutation, made just for the header line, whose
    // length tells below when results have been written.
    const std::string header = linesOf(runCompanion(folder, first).output).at(0);
    for (const char* word : {"out.csv", "--permutations", "20000", "--threads", "2"}) arguments.push_back(word);
    const RedirectedResult result = runWatched(folder, arguments, [&](const pid_t pid) {
        // The 1 is the header's line end. Anything beyond it means that results have begun to
        // reach the file.
        if (outputSize(pid, folder.path) <= static_cast<long long>(header.size() + 1)) return false;
        ::kill(pid, SIGINT);
        return true;
    });
    ASSERT_EQ(result.exitStatus, 130) << result.errorOutput;
    const std::string said = "interrupted after simulation ";
    const std::size_t at = result.errorOutput.find(said);
    ASSERT_NE(at, std::string::npos) << result.errorOutput;
    // stoul reads the digits after the phrase and stops at the first other character.
    const std::size_t kept = std::stoul(result.errorOutput.substr(at + said.size()));
    ASSERT_GE(kept, 1u);
    // All 20000 would mean that the run was over before the interrupt and nothing was tested.
    ASSERT_LT(kept, 20000u);
    // The simulations kept are whole, and as a run of those alone gives them.
    std::vector<std::string> alone = analyseArguments("20000");
    // --simulations stays 20000 because it describes the data file; --range picks the part to
    // compute. No --threads is given, so the comparison also needs a result that does not depend
    // on the interrupted run's two threads.
    for (const std::string& word : {std::string("-"), std::string("--permutations"), std::string("20000"),
                                    std::string("--range"), "1-" + std::to_string(kept)})
        alone.push_back(word);
    const RedirectedResult reference = runCompanion(folder, alone);
    ASSERT_EQ(reference.exitStatus, 0) << reference.errorOutput;
    // The header and two classes a simulation: 3 kept simulations would give 7 lines.
    EXPECT_EQ(linesOf(reference.output).size(), 1 + 2 * kept);
    EXPECT_EQ(folder.read("out.csv"), reference.output);
}

TEST(Process, KillLeavesNoTemporaryFile) {
    ScratchFolder folder;
    folder.write("dist.txt", kDistances);
    folder.write("data.txt", "1 2 3 5\r\n");
    folder.write("out.csv", "old\n");
    std::vector<std::string> arguments = analyseArguments("1");
    for (const char* word : {"out.csv", "--permutations", "1000000000000000"}) arguments.push_back(word);
    const RedirectedResult result = runWatched(folder, arguments, [&](const pid_t pid) {
        // Waits for a file that already holds bytes, so that there is something to leave behind.
        if (outputSize(pid, folder.path) <= 0) return false;
        ::kill(pid, SIGKILL);
        return true;
    });
    // SIGKILL cannot be caught, so no clean-up code of the program runs; the unfinished output has
    // to vanish without it.
    EXPECT_EQ(result.exitStatus, 128 + SIGKILL);
    EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"data.txt", "dist.txt", "out.csv"}));
    EXPECT_EQ(folder.read("out.csv"), "old\n");
}

TEST(Process, ThreadsThatCannotStartNeverAbortTheRun) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    ScratchFolder folder;
    folder.write("dist.txt", kDistances);
    folder.write("data.txt", "1 2 3 5\r\n2 2 4 1\r\n");
    std::vector<std::string> arguments = analyseArguments("2");
    arguments.push_back("-");
    const RedirectedResult alone = runCompanion(folder, arguments);
    ASSERT_EQ(alone.exitStatus, 0) << alone.errorOutput;
    for (const char* word : {"--threads", "64"}) arguments.push_back(word);
    RedirectedRun run;
    run.workingDirectory = folder.path;
    run.timeout = Milliseconds{120000};
    // The limit is set in the child and kept by execv, so the test's own process is not bound by
    // it.
    run.body = [&] {
        // Room for the program, not for 63 more threads of 8 MB stacks.
        const struct rlimit limit { 100 << 20, 100 << 20 };
        ::setrlimit(RLIMIT_AS, &limit);
        return companion::execCompanion(arguments);
    };
    const RedirectedResult limited = runRedirected(run);
    EXPECT_EQ(limited.exitStatus, 0) << limited.errorOutput;
    // Fewer threads than asked for may change the message on the error output, but not one byte of
    // the table.
    EXPECT_EQ(limited.output, alone.output);
    EXPECT_NE(limited.errorOutput.find("of 64 threads could be started; the run goes on with them"), std::string::npos)
        << limited.errorOutput;
}

}  // namespace
