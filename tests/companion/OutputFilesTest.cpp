// The outputs of `vardelm` on every kind of name: regular files replaced
// whole with their mode kept, links followed, devices and named pipes
// written in place, long names, outputs that name an input or each other
// refused before any work, folders refused, and the file-size limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "CompanionRun.h"

namespace {

using companion::linesOf;
using companion::runCompanion;

// Four species, two simulations; distances 1 within {1,2} and {3,4}, 3 across.
const char* kDistances = "0 1 3 3\r\n1 0 3 3\r\n3 3 0 1\r\n3 3 1 0\r\n";
// One simulation a line, one value a species. The carriage returns matter where a test compares
// the file with this text after a run: changed line ends would show.
const char* kData = "1 2 3 5\r\n2 2 4 1\r\n";

// The input names are relative to the run's working directory, so that folder must hold them. The
// limits make two classes, one around distance 1 and one around distance 3; two simulations
// therefore give 2 x 2 lines below the header.
std::vector<std::string> analyseArguments(const std::string& csv) {
    return {"analyse",       "--data", "data.txt", "--dist", "dist.txt", "--species", "4",
            "--simulations", "2",      "--limits", "0,2,4",  "--csv",    csv};
}

// Adds exactly two entries, data.txt and dist.txt, which the folder listings in the tests count
// on.
void writeStudy(const ScratchFolder& folder) {
    folder.write("dist.txt", kDistances);
    folder.write("data.txt", kData);
}

// The CSV that a run to a fresh file gives.
std::string expectedCsv() {
    // A folder of its own, so that nothing is added to the calling test's folder, whose entries
    // are compared.
    ScratchFolder folder;
    writeStudy(folder);
    // Standard output is used so that the reference does not pass through the file replacement
    // under test.
    const RedirectedResult result = runCompanion(folder, analyseArguments("-"));
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    // The header and 2 x 2 lines. ASSERT cannot stand here, because it returns without a value and
    // this function returns a string.
    EXPECT_EQ(linesOf(result.output).size(), 5u);
    return result.output;
}

// Directory order is unspecified, hence the sort before comparing with a written list. Hidden
// names are listed as well, so a temporary file left behind shows up whatever it is called.
std::vector<std::string> entriesOf(const ScratchFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// lstat does not follow links, so for a link this is the link's own mode, which the S_ISLNK checks
// need. To see the permissions of a link's target, pass the target's name.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
}

// Three runs write to a file, through a link to that file, and through a link whose target does
// not exist yet. The file is thus replaced twice before its text and mode are checked.
TEST(OutputFiles, RegularFileReplacedWholeWithItsModeAndLinksFollowed) {
    const std::string expected = expectedCsv();
    ScratchFolder folder;
    writeStudy(folder);
    folder.write("old.csv", "old\n");
    // chmod sets exactly these bits whatever the umask is, so the later check has a known mode to
    // compare with.
    ASSERT_EQ(::chmod(folder.file("old.csv").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("old.csv", folder.file("link.csv").c_str()), 0);
    // The run must create new.csv behind the link and not put a regular file in the link's place.
    ASSERT_EQ(::symlink("new.csv", folder.file("dangling.csv").c_str()), 0);
    for (const char* name : {"old.csv", "link.csv", "dangling.csv"}) {
        const RedirectedResult result = runCompanion(folder, analyseArguments(name));
        ASSERT_EQ(result.exitStatus, 0) << name << ": " << result.errorOutput;
    }
    EXPECT_EQ(folder.read("old.csv"), expected);
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(modeOf(folder.file("old.csv")) & 07777, 0640u);
    // Giving a file to another owner needs privilege, so an ordinary user passes over this block
    // and goes on with the test. The id differs from the superuser's 0, so a replacement that took
    // the running process's owner would be noticed.
    if (::geteuid() == 0) {
        // The superuser keeps the owner and group of what it replaces.
        ASSERT_EQ(::chown(folder.file("old.csv").c_str(), 65534, 65534), 0);
        ASSERT_EQ(runCompanion(folder, analyseArguments("old.csv")).exitStatus, 0);
        struct stat status {};
        ASSERT_EQ(::stat(folder.file("old.csv").c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 65534u);
        EXPECT_EQ(status.st_gid, 65534u);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
    // The links stay links; the files they lead to got the results.
    EXPECT_TRUE(S_ISLNK(modeOf(folder.file("link.csv"))));
    EXPECT_TRUE(S_ISLNK(modeOf(folder.file("dangling.csv"))));
    EXPECT_EQ(folder.read("new.csv"), expected);
    // An exact list, so a temporary file left by one of the runs would fail it.
    EXPECT_EQ(entriesOf(folder),
              (std::vector<std::string>{"dangling.csv", "data.txt", "dist.txt", "link.csv", "new.csv", "old.csv"}));
}

// Common Linux file systems allow 255 bytes in a name, so a temporary name made by adding more
// than three characters to this one could not be created. The first run makes the file, the second
// replaces it.
TEST(OutputFiles, LongestNameWorksNewAndReplaced) {
    ScratchFolder folder;
    writeStudy(folder);
    const std::string name = std::string(248, 'n') + ".csv";  // 252 characters
    for (int run = 0; run < 2; ++run) {
        const RedirectedResult result = runCompanion(folder, analyseArguments(name));
        ASSERT_EQ(result.exitStatus, 0) << result.errorOutput;
    }
    EXPECT_EQ(folder.read(name), expectedCsv());
    // The two inputs and the output.
    EXPECT_EQ(entriesOf(folder).size(), 3u);
}

// Collects what a named pipe receives while a run writes into it.
struct PipeReader {
    int descriptor = -1;
    std::string received;
    // Set by the test's thread and read by the reader's without a lock, hence atomic.
    std::atomic<bool> runEnded{false};
    std::thread thread;

    explicit PipeReader(const std::string& path) {
        // A blocking open would wait for a writer, and the run that writes starts later. Opening
        // first also means that the writer finds a reader in place.
        descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        // Started only after the descriptor is set, because the thread uses it through `this`; the
        // object must stay where it is while the thread runs.
        thread = std::thread([this] {
            char block[4096];
            for (;;) {
                // Read before the pipe is drained: once the flag is seen set, the writer is done
                // and the reads below take all that is left. Testing it afresh after the drain
                // could lose bytes that arrived in between.
                const bool ended = runEnded.load();
                // The wait lasts at most 20 ms, so the flag is looked at again even when nothing
                // arrives.
                struct pollfd poll {
                    descriptor, POLLIN, 0
                };
                ::poll(&poll, 1, 20);
                ssize_t n;
                // Zero (no writer) and -1 (nothing there yet) both end just this inner loop, so a
                // writer that has not yet opened the pipe is not mistaken for the end.
                while ((n = ::read(descriptor, block, sizeof block)) > 0)
                    received.append(block, static_cast<size_t>(n));
                if (ended) return;
            }
        });
    }
    // Call it once, after the run has returned: the thread then drains the pipe a last time and
    // ends, and joining it makes `received` readable here.
    std::string finish() {
        runEnded.store(true);
        thread.join();
        ::close(descriptor);
        return received;
    }
};

TEST(OutputFiles, DevicesAndNamedPipesWrittenInPlace) {
    const std::string expected = expectedCsv();
    ScratchFolder folder;
    writeStudy(folder);
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0644), 0);
    PipeReader reader(folder.file("pipe"));
    ASSERT_GE(reader.descriptor, 0);
    const RedirectedResult toPipe = runCompanion(folder, analyseArguments("pipe"));
    EXPECT_EQ(reader.finish(), expected);
    EXPECT_EQ(toPipe.exitStatus, 0) << toPipe.errorOutput;
    // A run that renamed a finished file over the name would have left a regular file here, and
    // the reader without data.
    EXPECT_TRUE(S_ISFIFO(modeOf(folder.file("pipe"))));

    // The null device, made here: only the superuser may make one.
    if (::mknod(folder.file("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "no character device can be made here (not the superuser)";
    const RedirectedResult toDevice = runCompanion(folder, analyseArguments("null"));
    EXPECT_EQ(toDevice.exitStatus, 0) << toDevice.errorOutput;
    EXPECT_TRUE(S_ISCHR(modeOf(folder.file("null"))));
    EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"data.txt", "dist.txt", "null", "pipe"}));
}

TEST(OutputFiles, OutputNamingAnInputOrAnotherOutputRefusedBeforeAnyWork) {
    ScratchFolder folder;
    writeStudy(folder);
    folder.write("tree.tre", "((a:1,b:1):1,(c:1,d:1):1);\n");
    // A real table, so that the summary cases are refused for their names and not for their
    // contents.
    folder.write("s.csv", expectedCsv());
    ASSERT_EQ(::symlink("data.txt", folder.file("data-link").c_str()), 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string named;  // both options, in the message
    };
    const auto analyseWith = [](const std::string& csv, std::vector<std::string> extra) {
        std::vector<std::string> arguments = analyseArguments(csv);
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    };
    // The link and "./dist.txt" show that files are compared by what they are, not by spelling.
    // Names such as out.csv, s.out and m.txt do not exist yet, so two outputs must also be
    // recognised as one before either is created.
    const Case cases[] = {
        {analyseWith("data.txt", {}), "--csv data.txt names the same file as --data data.txt"},
        {analyseWith("data-link", {}), "--csv data-link names the same file as --data data.txt"},
        {analyseWith("./dist.txt", {}), "--csv ./dist.txt names the same file as --dist dist.txt"},
        {analyseWith("out.csv", {"--classic", "--stats", "out.csv", "--corr", "c.out"}),
         "--stats out.csv names the same file as --csv out.csv"},
        {analyseWith("out.csv", {"--classic", "--stats", "s.out", "--corr", "s.out"}),
         "--corr s.out names the same file as --stats s.out"},
        {analyseWith("out.csv", {"--classic", "--stats", "data.txt", "--corr", "c.out"}),
         "--stats data.txt names the same file as --data data.txt"},
        {{"summary", "s.csv", "--out", "s.csv"}, "--out s.csv names the same file as the table s.csv"},
        {{"summary", "s.csv", "--svg", "new.svg", "--out", "new.svg"},
         "--svg new.svg names the same file as --out new.svg"},
        {{"distances", "tree.tre", "--out", "tree.tre"}, "--out tree.tre names the same file as the tree tree.tre"},
        {{"distances", "tree.tre", "--out", "m.txt", "--names-out", "m.txt"},
         "--names-out m.txt names the same file as --out m.txt"},
    };
    const std::vector<std::string> before = entriesOf(folder);
    for (const Case& c : cases) {
        const RedirectedResult result = runCompanion(folder, c.arguments);
        // Status 2 is expected for a conflict within the command line; the tests below expect 1
        // for a target that cannot be written.
        EXPECT_EQ(result.exitStatus, 2) << c.named;
        EXPECT_NE(result.errorOutput.find(c.named), std::string::npos) << result.errorOutput;
        EXPECT_EQ(entriesOf(folder), before) << c.named;
    }
    // The listing shows names alone; an input emptied or overwritten would be seen only in its
    // contents.
    EXPECT_EQ(folder.read("data.txt"), kData);
    EXPECT_EQ(folder.read("dist.txt"), kDistances);
    EXPECT_EQ(folder.read("tree.tre"), "((a:1,b:1):1,(c:1,d:1):1);\n");
    EXPECT_EQ(folder.read("s.csv"), expectedCsv());
}

// The data come through a named pipe that nothing writes into: a run that
// read its input before checking its outputs would wait until killed.
TEST(OutputFiles, FolderTargetsRefusedBeforeTheInputIsRead) {
    ScratchFolder folder;
    folder.write("dist.txt", kDistances);
    folder.makeFolder("folder");
    ASSERT_EQ(::mkfifo(folder.file("data.txt").c_str(), 0644), 0);
    // On Linux a pipe opened for reading and writing does not block, and it counts as a writer.
    // The program could therefore open its data, but its read would wait.
    const int keepOpen = ::open(folder.file("data.txt").c_str(), O_RDWR);  // so that no reader sees an end
    ASSERT_GE(keepOpen, 0);
    // The empty set makes --csv itself the folder. The second gives --csv a good name and --stats
    // the folder, so the check must reach the later outputs too.
    const std::vector<std::string> extra[] = {{}, {"--classic", "--stats", "folder", "--corr", "c.out"}};
    for (const std::vector<std::string>& more : extra) {
        std::vector<std::string> arguments = analyseArguments(more.empty() ? "folder" : "out.csv");
        arguments.insert(arguments.end(), more.begin(), more.end());
        const RedirectedResult result = runCompanion(folder, arguments);
        EXPECT_EQ(result.exitStatus, 1) << result.errorOutput;
        EXPECT_NE(result.errorOutput.find("folder: is a folder"), std::string::npos) << result.errorOutput;
    }
    ::close(keepOpen);
    // Neither out.csv nor c.out is there: the refusal of one output came before the others were
    // created.
    EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"data.txt", "dist.txt", "folder"}));
}

// Runs the companion in the child after `prepare` has changed the child.
RedirectedResult runPrepared(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                             const std::function<void()>& prepare) {
    RedirectedRun run;
    run.workingDirectory = folder.path;
    run.timeout = Milliseconds{120000};
    // `body` runs in the child, and the ids, limits and mounts that `prepare` sets there carry
    // over execv to the program. A failed execv comes back as 127, which callers can tell from the
    // statuses they expect.
    run.body = [&] {
        prepare();
        return companion::execCompanion(arguments);
    };
    return runRedirected(run);
}

TEST(OutputFiles, UnwritableFolderOrFileRefusedBeforeTheInputIsRead) {
    ScratchFolder folder;
    // The run may belong to another user, who has to be able to enter the scratch folder.
    ASSERT_EQ(::chmod(folder.path.c_str(), 0755), 0);
    folder.write("dist.txt", kDistances);
    folder.makeFolder("closed");
    // Mode 0555 lets a user enter and list the folder but not create a file in it.
    ASSERT_EQ(::chmod(folder.file("closed").c_str(), 0555), 0);
    folder.makeFolder("open");
    // Anyone may create and rename files here, so the only ground for refusing kept.csv is the
    // file's own mode 0444.
    ASSERT_EQ(::chmod(folder.file("open").c_str(), 0777), 0);
    folder.write("open/kept.csv", "kept\n");
    ASSERT_EQ(::chmod(folder.file("open/kept.csv").c_str(), 0444), 0);
    ASSERT_EQ(::mkfifo(folder.file("data.txt").c_str(), 0666), 0);
    const int keepOpen = ::open(folder.file("data.txt").c_str(), O_RDWR);
    ASSERT_GE(keepOpen, 0);
    const struct {
        const char* csv;
        const char* said;
    } cases[] = {
        {"closed/out.csv", "--csv closed/out.csv: its folder closed/ cannot be written"},
        // Renaming needs the folder's permission only; the file's is asked too.
        {"open/kept.csv", "--csv open/kept.csv: Permission denied"},
    };
    for (const auto& c : cases) {
        // The superuser may write anywhere: the run is made as an ordinary user.
        const RedirectedResult result = runPrepared(folder, analyseArguments(c.csv), [] {
            // The group goes first, because the process may no longer change it once it has given
            // up the superuser's id. Status 126 differs from the expected 1, so a failed change
            // shows as a failure.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
        });
        if (result.exitStatus == 127) GTEST_SKIP() << "an ordinary user cannot run the program in this build folder";
        EXPECT_EQ(result.exitStatus, 1) << result.errorOutput;
        EXPECT_NE(result.errorOutput.find(c.said), std::string::npos) << result.errorOutput;
    }
    ::close(keepOpen);
    EXPECT_EQ(folder.read("open/kept.csv"), "kept\n");
}

// A study of 30 species and 400 simulations: a CSV of about 500 KB.
void writeLargeStudy(const ScratchFolder& folder) {
    std::ostringstream dist, data;
    for (int a = 0; a < 30; ++a) {
        // Symmetric in a and b, 0 on the diagonal and 1 to 5 elsewhere, which the limits 0,2,4,6
        // cover: a = 2, b = 4 gives 1 + 6 % 5 = 2.
        for (int b = 0; b < 30; ++b) dist << (b ? " " : "") << (a == b ? 0 : 1 + (a + b) % 5);
        dist << "\n";
    }
    for (int s = 0; s < 400; ++s) {
        // Made from the indices, so each call writes the same file. Values run from 0 to 22: s =
        // 1, a = 2 gives 65 % 23 = 19.
        for (int a = 0; a < 30; ++a) data << (a ? " " : "") << (s * 31 + a * 17) % 23;
        data << "\n";
    }
    folder.write("dist.txt", dist.str());
    folder.write("data.txt", data.str());
}

TEST(OutputFiles, FileSizeLimitFailsWithAMessageAndLeavesTheOldFile) {
    ScratchFolder folder;
    writeLargeStudy(folder);
    folder.write("out.csv", "old\n");
    const std::vector<std::string> arguments = {"analyse",   "--data", "data.txt", "--dist",  "dist.txt",
                                                "--species", "30",     "--limits", "0,2,4,6", "--simulations",
                                                "400",       "--csv",  "out.csv"};
    const RedirectedResult result = runPrepared(folder, arguments, [] {
        // 64 KB is far below the size of the CSV, so the limit is met in the middle of writing.
        const struct rlimit limit { 64 * 1024, 64 * 1024 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    // Passing the limit raises SIGXFSZ, which by default kills the process. An exit with 1 and a
    // message needs the program to outlive that signal and see the failed write.
    EXPECT_EQ(result.exitStatus, 1) << result.errorOutput;
    EXPECT_NE(result.errorOutput.find("out.csv: File too large"), std::string::npos) << result.errorOutput;
    EXPECT_EQ(folder.read("out.csv"), "old\n");
    EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"data.txt", "dist.txt", "out.csv"}));
}

// Without /proc an unnamed file cannot be linked in: the output goes
// through a named temporary, which must fit the longest name, keep the mode
// and go when the run fails. /proc is hidden in a mount namespace of the
// run's own, which only the superuser may make.
TEST(OutputFiles, NamedTemporaryWhereUnnamedFilesCannotBeLinked) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' run-time reads its options and the threads from /proc,
    // which this test hides from the program.
    GTEST_SKIP() << "the sanitizers' run-time needs the /proc that this test hides";
#endif
    ScratchFolder folder;
    writeLargeStudy(folder);
    const std::string name = std::string(248, 'n') + ".csv";
    // Builds the `prepare` step for a given file-size limit. The inner lambda copies the limit
    // because it is called after this one has returned.
    const auto withoutProc = [](const rlim_t sizeLimit) {
        return [sizeLimit] {
            // The order matters: first a mount namespace of its own, then private mounts, so that
            // the empty tmpfs laid over /proc does not spread to the rest of the system. Status
            // 125 tells the caller to skip.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
                ::_exit(125);
            const struct rlimit limit { sizeLimit, sizeLimit };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        };
    };
    const auto arguments = [](const std::string& csv) {
        return std::vector<std::string>{"analyse",  "--data",  "data.txt",      "--dist", "dist.txt", "--species", "30",
                                        "--limits", "0,2,4,6", "--simulations", "400",    "--csv",    csv};
    };
    const RedirectedResult fresh = runPrepared(folder, arguments(name), withoutProc(RLIM_INFINITY));
    if (fresh.exitStatus == 125) GTEST_SKIP() << "no mount namespace can be made here (not the superuser)";
    ASSERT_EQ(fresh.exitStatus, 0) << fresh.errorOutput;
    // Serves as the reference for both later runs: the second must reproduce it, the third must
    // leave it untouched.
    const std::string whole = folder.read(name);
    ASSERT_EQ(::chmod(folder.file(name).c_str(), 0640), 0);
    const RedirectedResult replaced = runPrepared(folder, arguments(name), withoutProc(RLIM_INFINITY));
    ASSERT_EQ(replaced.exitStatus, 0) << replaced.errorOutput;
    EXPECT_EQ(folder.read(name), whole);
    EXPECT_EQ(modeOf(folder.file(name)) & 07777, 0640u);
    // The same run with 64 KB allowed fails while writing the temporary, which then has to be
    // removed by name.
    const RedirectedResult tooLarge = runPrepared(folder, arguments(name), withoutProc(64 * 1024));
    EXPECT_EQ(tooLarge.exitStatus, 1) << tooLarge.errorOutput;
    EXPECT_NE(tooLarge.errorOutput.find("File too large"), std::string::npos) << tooLarge.errorOutput;
    EXPECT_EQ(folder.read(name), whole);
    EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"data.txt", "dist.txt", name}));
}

}  // namespace
