// Whole runs whose host refuses or fails a file call partway: a write that
// stores fewer bytes than asked, a refused write, an input file that vanishes
// or cannot be read at a later simulation, refused opens, a lock held by
// another process, a missing folder, calls interrupted by a signal. In every
// case the run ends with the failure the host's answer stands for, and the
// two output files hold exactly what a run without the fault had appended
// before it: every finished simulation whole, and nothing of the one being
// written, which is taken back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "FaultRun.h"
#include "host/HostCalls.h"
#include "support/RedirectedRun.h"
#include "support/TerminalHarness.h"

using namespace vardelm;

namespace {

using namespace fault;

// --- A host whose calls on one file fail --------------------------------------
//
// Set in the test before the child starts; the child's host calls read it.

enum class Call { Open, Read, Write };

struct Fault {
    const char* file = "";  // the file's name in its folder
    Call call = Call::Write;
    int opening = 1;       // the fault strikes while the file is open for this time
    int number = 1;        // at this call of its kind during that opening
    int error = 0;         // errno of the refused call
    std::size_t room = 0;  // error 0 on a write: the bytes the file may still grow by
};

Fault gFault;
int gOpenings = 0;
int gCalls = 0;
std::size_t gGrown = 0;
int gFaultedDescriptor = -1;
bool gClosedAfterFault = false;

bool namesTheFile(const std::string& path) {
    const std::string tail = std::string("/") + gFault.file;
    return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

bool isTheFile(int descriptor) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 && namesTheFile(std::string(target, static_cast<std::size_t>(length)));
}

// True when this call is the one that fails.
bool strikes(Call call) {
    if (gFault.call != call) return false;
    ++gCalls;
    return gOpenings == gFault.opening && gCalls == gFault.number;
}

int faultyOpen(const char* path, int flags, mode_t mode) {
    if (namesTheFile(path)) {
        ++gOpenings;
        gCalls = 0;
        if (strikes(Call::Open)) {
            errno = gFault.error;
            return -1;
        }
    }
    return realHostCalls().open(path, flags, mode);
}

ssize_t faultyRead(int descriptor, void* buffer, size_t count) {
    if (isTheFile(descriptor) && strikes(Call::Read)) {
        gFaultedDescriptor = descriptor;
        errno = gFault.error;
        return -1;
    }
    return ::read(descriptor, buffer, count);
}

ssize_t faultyWrite(int descriptor, const void* buffer, size_t count) {
    if (!isTheFile(descriptor)) return ::write(descriptor, buffer, count);
    if (gFault.error == 0) {
        const std::size_t left = gFault.room - gGrown;
        if (count > left) {
            gFaultedDescriptor = descriptor;
            if (left == 0) {
                errno = ENOSPC;
                return -1;
            }
            count = left;
        }
        const ssize_t written = ::write(descriptor, buffer, count);
        if (written > 0) gGrown += static_cast<std::size_t>(written);
        return written;
    }
    if (strikes(Call::Write)) {
        gFaultedDescriptor = descriptor;
        errno = gFault.error;
        return -1;
    }
    return ::write(descriptor, buffer, count);
}

int watchingClose(int descriptor) {
    if (descriptor == gFaultedDescriptor) gClosedAfterFault = true;
    return ::close(descriptor);
}

void installFault() {
    HostCalls& calls = hostCalls();
    calls.open = faultyOpen;
    calls.read = faultyRead;
    calls.write = faultyWrite;
    calls.close = watchingClose;
}

// A file that met a refused read or write must have been closed by the time
// the run ends; a child that left it open ends with this status instead.
constexpr int kLeftOpen = 99;

int closedAfterFault(int status) { return gFaultedDescriptor >= 0 && !gClosedAfterFault ? kLeftOpen : status; }

// --- The cases ------------------------------------------------------------------

constexpr RunShape kShape{3, 31, 30};  // 780 bytes of statistics and 242 of correlogram per simulation

struct FaultCase {
    const char* name;
    Fault fault;
    int status;
    const char* message;        // nullptr for a run that ends regularly
    int statisticsSimulations;  // whole simulations in the statistics file
    std::size_t statisticsCut;  // bytes beyond them, of the simulation being written
    int correlogramSimulations;
    std::size_t correlogramCut;
    bool filesCreated;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// The fault-free run every case is compared with, made once for the suite.
const Reference& faultFreeRun() {
    static const ScratchFolder folder;
    static const Reference reference = referenceRun(folder.path, kShape);
    return reference;
}

class FaultRun : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultRun, EndsWithItsFailureAndKeepsWhatWasAppended) {
    const FaultCase& c = GetParam();
    ScratchFolder folder;
    writeInputFiles(folder.path, kShape);
    gFault = c.fault;
    const ProgramResult result = runProgramInChild(folder.path, repliesFor(kShape), installFault, closedAfterFault);

    EXPECT_EQ(result.status, c.status) << result.output;
    if (c.message != nullptr) {
        EXPECT_TRUE(reports(result.output, c.message)) << result.output;
    }
    ASSERT_EQ(folder.exists("STATS.TXT"), c.filesCreated);
    ASSERT_EQ(folder.exists("CORR.TXT"), c.filesCreated);
    if (!c.filesCreated) return;
    const Reference& whole = faultFreeRun();
    const std::string statistics = whole.statisticsOf(c.statisticsSimulations);
    EXPECT_EQ(folder.read("STATS.TXT"), whole.statistics.substr(0, statistics.size() + c.statisticsCut));
    const std::string correlograms = whole.correlogramsOf(c.correlogramSimulations);
    EXPECT_EQ(folder.read("CORR.TXT"), whole.correlograms.substr(0, correlograms.size() + c.correlogramCut));
}

INSTANTIATE_TEST_SUITE_P(
    Host, FaultRun,
    testing::Values(
        // The disk fills up while the second simulation's lines are written:
        // the 300 bytes that fit are taken back.
        FaultCase{"DiskFullInTheStatisticsFile",
                  {"STATS.TXT", Call::Write, 0, 0, 0, 780 + 300},
                  61,
                  "Disk full",
                  1,
                  0,
                  1,
                  0,
                  true},
        // ... or while the correlogram line is: the statistics lines of that
        // simulation are complete.
        FaultCase{"DiskFullInTheCorrelogramFile",
                  {"CORR.TXT", Call::Write, 0, 0, 0, 242 + 100},
                  61,
                  "Disk full",
                  2,
                  0,
                  1,
                  0,
                  true},
        FaultCase{"DiskFullAtABlockBoundary",
                  {"STATS.TXT", Call::Write, 0, 0, 0, 780 + 512},
                  61,
                  "Disk full",
                  1,
                  0,
                  1,
                  0,
                  true},
        FaultCase{
            "WriteFailsOnTheDisk", {"STATS.TXT", Call::Write, 2, 1, EIO}, 57, "Device I/O error", 1, 0, 1, 0, true},
        FaultCase{
            "WriteRefused", {"STATS.TXT", Call::Write, 2, 1, EACCES}, 75, "Path/File access error", 1, 0, 1, 0, true},
        FaultCase{
            "WriteMeetsALock", {"CORR.TXT", Call::Write, 3, 1, EAGAIN}, 70, "Permission denied", 3, 0, 2, 0, true},
        FaultCase{
            "DiskWriteProtected", {"STATS.TXT", Call::Write, 2, 1, EROFS}, 70, "Permission denied", 1, 0, 1, 0, true},
        // The distance file is read again for every simulation.
        FaultCase{"DistanceFileGoneAtTheSecondSimulation",
                  {"DIST.TXT", Call::Open, 2, 1, ENOENT},
                  53,
                  "File not found",
                  1,
                  0,
                  1,
                  0,
                  true},
        FaultCase{"DistanceFileUnreadableAtTheThirdSimulation",
                  {"DIST.TXT", Call::Read, 3, 1, EIO},
                  57,
                  "Device I/O error",
                  2,
                  0,
                  2,
                  0,
                  true},
        FaultCase{"DistanceFileLockedAtTheSecondSimulation",
                  {"DIST.TXT", Call::Read, 2, 1, EAGAIN},
                  70,
                  "Permission denied",
                  1,
                  0,
                  1,
                  0,
                  true},
        FaultCase{"DataFileReadRefused",
                  {"DATA.TXT", Call::Read, 1, 1, EACCES},
                  75,
                  "Path/File access error",
                  0,
                  0,
                  0,
                  0,
                  false},
        FaultCase{"StatisticsFileAccessDenied",
                  {"STATS.TXT", Call::Open, 1, 1, EACCES},
                  75,
                  "Path/File access error",
                  0,
                  0,
                  0,
                  0,
                  false},
        FaultCase{
            "CorrelogramFolderFull", {"CORR.TXT", Call::Open, 2, 1, ENOSPC}, 67, "Too many files", 2, 0, 1, 0, true},
        // Calls interrupted by a signal are made again: nothing is lost.
        FaultCase{"InterruptedRead", {"DIST.TXT", Call::Read, 2, 1, EINTR}, 0, nullptr, 3, 0, 3, 0, true},
        FaultCase{"InterruptedWrite", {"STATS.TXT", Call::Write, 2, 1, EINTR}, 0, nullptr, 3, 0, 3, 0, true},
        FaultCase{"InterruptedOpen", {"CORR.TXT", Call::Open, 2, 1, EINTR}, 0, nullptr, 3, 0, 3, 0, true}),
    [](const auto& test) { return std::string(test.param.name); });

// --- Faults of the real host ------------------------------------------------------

TEST(FaultRunRealFaults, MissingFolderOfTheStatisticsFileIsPathNotFoundAfterTheInputIsRead) {
    ScratchFolder folder;
    writeInputFiles(folder.path, kShape);
    const ProgramResult result = runProgramInChild(folder.path, repliesFor(kShape, "NOPE\\STATS.TXT"));
    EXPECT_EQ(result.status, 76);
    EXPECT_TRUE(reports(result.output, "Path not found")) << result.output;
    EXPECT_FALSE(folder.exists("NOPE"));
    EXPECT_FALSE(folder.exists("CORR.TXT"));
}

// Another process holds a lock on the correlogram file: the first
// simulation's statistics are appended, its correlogram line is not, and
// the file keeps what it held.
TEST(FaultRunRealFaults, CorrelogramFileLockedByAnotherProcessIs70) {
    ScratchFolder folder;
    writeInputFiles(folder.path, kShape);
    folder.write("CORR.TXT", "earlier\r\n");
    const pid_t locker = ::fork();
    if (locker == 0) {
        const int descriptor = ::open(folder.file("CORR.TXT").c_str(), O_RDWR);
        if (descriptor < 0 || ::flock(descriptor, LOCK_EX) != 0) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    // The lock is there once the locker's open description holds it.
    const int probe = ::open(folder.file("CORR.TXT").c_str(), O_RDWR);
    for (int i = 0; i < 500 && ::flock(probe, LOCK_EX | LOCK_NB) == 0; ++i) {
        ::flock(probe, LOCK_UN);
        ::usleep(2000);
    }
    ::close(probe);
    const ProgramResult result = runProgramInChild(folder.path, repliesFor(kShape));
    ::kill(locker, SIGKILL);
    ::waitpid(locker, nullptr, 0);
    EXPECT_EQ(result.status, 70);
    EXPECT_TRUE(reports(result.output, "Permission denied")) << result.output;
    EXPECT_EQ(folder.read("STATS.TXT"), faultFreeRun().statisticsOf(1));
    EXPECT_EQ(folder.read("CORR.TXT"), "earlier\r\n");
}

// A file-size limit makes the kernel take only part of a write and refuse
// the rest, with the signal SIGXFSZ unless the caller ignores it: either way
// the run ends with 61, the part of the second simulation that fit is taken
// back, and both files hold the first simulation whole.
bool gIgnoreFileSizeSignal = false;

TEST(FaultRunRealFaults, FileSizeLimitIsDiskFullAndTakesTheSimulationBack) {
    for (const bool ignored : {true, false}) {
        ScratchFolder folder;
        writeInputFiles(folder.path, kShape);
        gIgnoreFileSizeSignal = ignored;
        const ProgramResult result = runProgramInChild(folder.path, repliesFor(kShape), [] {
            constexpr rlim_t kLimit = 780 + 700;  // inside the second simulation
            std::signal(SIGXFSZ, gIgnoreFileSizeSignal ? SIG_IGN : SIG_DFL);
            const struct rlimit limit { kLimit, kLimit };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_EQ(result.status, 61) << "SIGXFSZ ignored: " << ignored;
        EXPECT_TRUE(reports(result.output, "Disk full")) << result.output;
        EXPECT_EQ(folder.read("STATS.TXT"), faultFreeRun().statisticsOf(1));
        EXPECT_EQ(folder.read("CORR.TXT"), faultFreeRun().correlogramsOf(1));
    }
}

// A file system of 64 KiB with two pages left: the real program fills it.
// Whichever file meets the full disk first, the run ends with 61 and both
// files hold whole simulations of the reference run only.
TEST(FaultRunRealDisk, SmallFileSystemFillsUpWithDiskFull) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs the superuser";
    ScratchFolder folder;
    const std::string disk = folder.file("mnt");
    ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};

    // Fill the disk to the last byte, then give two pages back.
    const int filler = ::open((disk + "/FILL").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'f');
    off_t filled = 0;
    for (ssize_t n; (n = ::write(filler, block.data(), block.size())) > 0;) filled += n;
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_GE(filled, 2 * 4096);
    ASSERT_EQ(::ftruncate(filler, filled - 2 * 4096), 0);
    ::close(filler);

    constexpr RunShape kLong{20, 31, 30};
    ScratchFolder referenceFolder;
    const Reference reference = referenceRun(referenceFolder.path, kLong);
    writeInputFiles(folder.path, kLong);
    RedirectedRun run;
    run.program = VARDELM_BINARY;
    run.workingDirectory = folder.path;
    run.input = repliesFor(kLong, "MNT\\STATS.TXT", "MNT\\CORR.TXT");
    run.timeout = Milliseconds{30000};
    const RedirectedResult result = runRedirected(run);

    EXPECT_EQ(result.exitStatus, 61);
    EXPECT_TRUE(reports(result.output, "Disk full")) << result.output;
    const std::string statistics = fault::readFile(disk + "/STATS.TXT");
    const std::string correlograms = fault::readFile(disk + "/CORR.TXT");
    const int whole = static_cast<int>(linesOf(correlograms).size());
    ASSERT_LT(whole, kLong.simulations);
    EXPECT_EQ(correlograms, reference.correlogramsOf(whole));
    // The statistics file holds the same simulations, or one more when it was
    // the correlogram line that met the full disk.
    EXPECT_TRUE(statistics == reference.statisticsOf(whole) || statistics == reference.statisticsOf(whole + 1))
        << statistics.size() << " bytes of statistics beside " << whole << " correlogram lines";
}

}  // namespace
