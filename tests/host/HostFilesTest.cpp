#include "host/HostFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "input/InputFixtures.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

std::string contentOf(OpenedFile& file) {
    std::string text;
    char buffer[256];
    ssize_t count = 0;
    while ((count = ::read(file.descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    return text;
}

// The content of the file opened for reading by the typed name, or the
// failure of the open.
std::string readByName(const std::string& typed) {
    std::string text;
    const int failure = failureOf([&] {
        OpenedFile file = openForReading(typed);
        text = contentOf(file);
        closeFile(file);
    });
    return failure != 0 ? "failure " + std::to_string(failure) : text;
}

int appendFailure(const std::string& typed) {
    return failureOf([&] {
        OpenedFile file = openForAppending(typed);
        closeFile(file);
    });
}

// --- The host's own answers -------------------------------------------------

TEST(HostFiles, RefusalsOfTheHostBecomeTheirFailures) {
    ScratchFolder folder;
    folder.write("DATA", "x");
    folder.makeFolder("SUB");
    EXPECT_EQ(readByName(folder / "DATA"), "x");
    EXPECT_EQ(readByName(folder / "MISSING"), "failure 53");
    EXPECT_EQ(readByName(folder / "NOFOLDER/DATA"), "failure 76");
    EXPECT_EQ(readByName(folder / "DATA/X"), "failure 76");  // a file is no folder on the path
    EXPECT_EQ(readByName(folder / "SUB"), "failure 75");
    EXPECT_EQ(readByName(folder / "SUB/"), "failure 75");
    EXPECT_EQ(readByName(folder / "SUB//DATA"), "failure 76");
    EXPECT_EQ(readByName("D:" + folder / "DATA"), "failure 68");
    EXPECT_EQ(readByName(""), "failure 52");
    EXPECT_EQ(readByName(folder / "DA*"), "failure 64");

    EXPECT_EQ(appendFailure(folder / "NOFOLDER/NEW"), 76);
    EXPECT_EQ(appendFailure(folder / "SUB"), 75);
    EXPECT_EQ(appendFailure("D:" + folder / "NEW"), 68);
    EXPECT_EQ(appendFailure(""), 52);
}

TEST(HostFiles, DevicesOpenOrFailByTheirMode) {
    EXPECT_EQ(readByName("LPT1:"), "failure 54");
    EXPECT_EQ(readByName("scrn:"), "failure 54");
    EXPECT_EQ(readByName("CONS:"), "failure 54");
    EXPECT_EQ(readByName("PIPE:"), "failure 68");
    EXPECT_EQ(appendFailure("KYBD:"), 54);
    EXPECT_EQ(appendFailure("lpt2:"), 54);
    EXPECT_EQ(appendFailure("PIPE:"), 68);
}

TEST(HostFiles, LettersMatchTheHostsNamesWithoutRegardToCase) {
    ScratchFolder folder;
    folder.write("UPPER.TXT", "upper");
    folder.write("lower.txt", "lower");
    folder.makeFolder("Sub");
    folder.write("Sub/Inner", "inner");
    EXPECT_EQ(readByName(folder / "upper.txt"), "upper");
    EXPECT_EQ(readByName(folder / "Upper.Txt"), "upper");
    EXPECT_EQ(readByName(folder / "LOWER.TXT"), "lower");
    EXPECT_EQ(readByName(folder / "SUB/INNER"), "inner");
    EXPECT_EQ(readByName(folder / "sub\\inner"), "inner");
    EXPECT_EQ(readByName(folder / "Sub/Inner/."), "failure 76");  // a file on the way
}

// Host names are UTF-8: a character the screen shows matches its byte, and
// a name that is not valid UTF-8 (an over-long form, a surrogate) matches
// nothing, not even the letters its bytes would decode to.
TEST(HostFiles, HostNamesMatchOnlyAsValidUtf8) {
    ScratchFolder folder;
    folder.write("\xC3\xA9T\xC3\xA9.TXT", "summer");
    EXPECT_EQ(readByName(folder / "\x82t\x82.txt"), "summer");
    const struct {
        const char* hostName;
        const char* typed;
    } invalid[] = {
        {"\xC1\x81.TXT", "A.TXT"},      // A in two bytes
        {"\xE0\x81\x82.TXT", "B.TXT"},  // B in three bytes
        {"\xED\xA0\x80"
         "C.TXT",
         "C.TXT"},  // a surrogate before C
        {"\xF4\x90\x80\x80"
         "D.TXT",
         "D.TXT"},  // beyond U+10FFFF before D
    };
    for (const auto& name : invalid) {
        folder.write(name.hostName, "not this one");
        EXPECT_EQ(readByName(folder / name.typed), "failure 53") << name.typed;
    }
}

TEST(HostFiles, AmongNamesThatDifferOnlyInCaseTheChoiceIsFixed) {
    ScratchFolder folder;
    folder.write("mixed.TXT", "second");
    folder.write("Mixed.txt", "first");  // before "mixed.TXT" in byte order
    EXPECT_EQ(readByName(folder / "MiXeD.tXt"), "first");
    EXPECT_EQ(readByName(folder / "mixed.TXT"), "second");  // spelled exactly as typed
    folder.write("MIXED.TXT", "capitals");
    EXPECT_EQ(readByName(folder / "MiXeD.tXt"), "capitals");
    EXPECT_EQ(readByName(folder / "Mixed.txt"), "first");

    // A folder on the way is looked for among folders only.
    folder.write("dir", "a file");
    folder.makeFolder("DIR");
    folder.write("DIR/F", "in the folder");
    EXPECT_EQ(readByName(folder / "dir/f"), "in the folder");
}

TEST(HostFiles, AppendingCreatesTheFileUnderItsShortNameAsTyped) {
    ScratchFolder folder;
    OpenedFile file = openForAppending(folder / "NewData.Txt");
    EXPECT_GE(file.descriptor, 0);
    EXPECT_FALSE(file.characterDevice);
    EXPECT_EQ(::write(file.descriptor, "ab", 2), 2);
    closeFile(file);
    EXPECT_EQ(file.descriptor, -1);
    EXPECT_EQ(readByName(folder / "NewData.Txt"), "ab");
    struct stat status {};
    EXPECT_EQ(::stat((folder / "NewData.Txt").c_str(), &status), 0);

    file = openForAppending(folder / "averylongname");
    closeFile(file);
    EXPECT_EQ(::stat((folder / "averylon.gna").c_str(), &status), 0);

    // An existing file in other letters is opened, not created anew, and keeps its bytes.
    folder.write("KEEP", "kept");
    file = openForAppending(folder / "keep");
    EXPECT_EQ(contentOf(file), "kept");
    closeFile(file);
    EXPECT_NE(::stat((folder / "keep").c_str(), &status), 0);
    closeFile(file);  // closing twice does nothing
}

TEST(HostFiles, ModesRefusedByTheHostAre75) {
    if (::geteuid() == 0) GTEST_SKIP() << "the host ignores file modes for this user";
    ScratchFolder folder;
    folder.write("LOCKED", "x");
    ::chmod((folder / "LOCKED").c_str(), 0);
    folder.write("RDONLY", "x");
    ::chmod((folder / "RDONLY").c_str(), 0444);
    folder.write("WRONLY", "x");
    ::chmod((folder / "WRONLY").c_str(), 0222);
    EXPECT_EQ(readByName(folder / "LOCKED"), "failure 75");
    EXPECT_EQ(appendFailure(folder / "RDONLY"), 75);
    EXPECT_EQ(appendFailure(folder / "WRONLY"), 75);

    folder.makeFolder("CLOSED");
    folder.makeFolder("CLOSED/SUB");
    folder.write("CLOSED/X", "x");
    ::chmod((folder / "CLOSED").c_str(), 0);
    EXPECT_EQ(readByName(folder / "CLOSED/X"), "failure 75");
    EXPECT_EQ(readByName(folder / "closed/sub/x"), "failure 75");
    folder.makeFolder("NOWRITE");
    ::chmod((folder / "NOWRITE").c_str(), 0555);
    EXPECT_EQ(appendFailure(folder / "NOWRITE/NEW"), 75);
    ::chmod((folder / "CLOSED").c_str(), 0755);  // so that the folder can be removed
}

// --- A name opened again --------------------------------------------------------

// The process works in `folder` until this ends.
struct InFolder {
    std::string before;
    explicit InFolder(const std::string& folder) {
        char* const path = ::getcwd(nullptr, 0);
        before = path;
        std::free(path);
        EXPECT_EQ(::chdir(folder.c_str()), 0);
    }
    ~InFolder() { EXPECT_EQ(::chdir(before.c_str()), 0); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
};

// The dialogue's names are opened again for every simulation: every opening
// finds what the rules find at that moment, whatever the one before found.
TEST(HostFiles, ANameOpenedAgainIsFoundAsTheRulesFindItNow) {
    ScratchFolder folder;
    folder.makeFolder("run");
    folder.makeFolder("other");
    const InFolder current(folder / "run");
    const auto remove = [&](const char* name) { EXPECT_EQ(::remove((folder / name).c_str()), 0) << name; };
    const struct {
        const char* what;
        std::function<void()> change;
        std::string reading;  // what reading "again" gives, before appending to it
        int appending;
    } steps[] = {
        {"as typed", [&] { folder.write("run/again", "typed"); }, "typed", 0},
        {"only in capitals",
         [&] {
             remove("run/again");
             folder.write("run/AGAIN", "capitals");
         },
         "capitals", 0},
        {"as typed again, which is preferred", [&] { folder.write("run/again", "as typed"); }, "as typed", 0},
        {"gone (appending creates it)",
         [&] {
             remove("run/again");
             remove("run/AGAIN");
         },
         "failure 53", 0},
        {"a folder",
         [&] {
             remove("run/again");
             folder.makeFolder("run/again");
         },
         "failure 75", 75},
        {"in the current folder renamed",
         [&] {
             remove("run/again");
             folder.write("run/again", "renamed");
             ASSERT_EQ(::rename((folder / "run").c_str(), (folder / "moved").c_str()), 0);
         },
         "renamed", 0},
        {"in another current folder",
         [&] {
             folder.write("other/again", "other");
             ASSERT_EQ(::chdir((folder / "other").c_str()), 0);
         },
         "other", 0},
        {"in a current folder removed",
         [&] {
             remove("other/again");
             remove("other");
         },
         "failure 76", 76},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(readByName("again"), step.reading) << step.what;
        EXPECT_EQ(appendFailure("again"), step.appending) << step.what;
    }
}

// A name appended to as a disk file is opened again as whatever is there by
// then: a named pipe write only, the file of the other spelling when the one
// typed is gone, a new file when none is left; and it is a disk file again.
TEST(HostFiles, ANameAppendedToAgainIsOpenedAsWhatItNowIs) {
    ScratchFolder folder;
    const InFolder current(folder.path);
    const auto appendText = [](const char* text) {
        return failureOf([&] {
            OpenedFile file = openForAppending("again");
            ASSERT_GE(file.sizeAtOpen, 0);
            ASSERT_EQ(::write(file.descriptor, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
            closeFile(file);
        });
    };
    ASSERT_EQ(appendText("1"), 0);
    ASSERT_EQ(appendText("2"), 0);
    EXPECT_EQ(folder.read("again"), "12");

    ASSERT_EQ(::remove((folder / "again").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder / "again").c_str(), 0644), 0);
    const int reader = ::open((folder / "again").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    OpenedFile pipe = openForAppending("again");
    EXPECT_EQ(pipe.sizeAtOpen, -1);
    EXPECT_EQ(::fcntl(pipe.descriptor, F_GETFL) & O_ACCMODE, O_WRONLY);
    closeFile(pipe);
    ::close(reader);

    ASSERT_EQ(::remove((folder / "again").c_str()), 0);
    ASSERT_EQ(appendText("3"), 0);
    ASSERT_EQ(appendText("4"), 0);
    ASSERT_EQ(::rename((folder / "again").c_str(), (folder / "AGAIN").c_str()), 0);
    ASSERT_EQ(appendText("5"), 0);
    EXPECT_EQ(folder.read("AGAIN"), "345");
    EXPECT_FALSE(folder.exists("again"));
}

// The look for the end-of-file mark at each opening again leaves the file's
// access time as it was; where the host refuses that, the file is opened as
// usual, and not asked for again.
int gAccessTimeKeptOpens = 0;
int refusingToKeepAccessTime(const char* path, int flags, mode_t mode) {
    if ((flags & O_NOATIME) != 0) {
        ++gAccessTimeKeptOpens;
        errno = EPERM;
        return -1;
    }
    return realHostCalls().open(path, flags, mode);
}

TEST(HostFiles, AppendingAgainLeavesTheAccessTimeAsItWas) {
    ScratchFolder folder;
    const InFolder current(folder.path);
    folder.write("kept", "a line\r\n");
    const auto appendLine = [] {
        return failureOf([] {
            OpenedFile file = openForAppending("kept");
            char tail[8];
            ASSERT_GT(::pread(file.descriptor, tail, sizeof tail, 0), 0);  // as the mark look reads it
            ASSERT_EQ(::write(file.descriptor, "more\r\n", 6), 6);
            closeFile(file);
        });
    };
    ASSERT_EQ(appendLine(), 0);
    const timespec times[2] = {{1000000000, 0}, {0, UTIME_OMIT}};  // read long before it was written
    ASSERT_EQ(::utimensat(AT_FDCWD, "kept", times, 0), 0);
    ASSERT_EQ(appendLine(), 0);
    struct stat status {};
    ASSERT_EQ(::stat("kept", &status), 0);
    EXPECT_EQ(status.st_atim.tv_sec, 1000000000);

    HostCallsRestorer restorer;
    hostCalls().open = refusingToKeepAccessTime;
    ASSERT_EQ(appendLine(), 0);
    ASSERT_EQ(appendLine(), 0);
    EXPECT_EQ(gAccessTimeKeptOpens, 1);
    EXPECT_EQ(folder.read("kept"), "a line\r\nmore\r\nmore\r\nmore\r\nmore\r\n");
}

// --- Refusals made up through the host's calls ------------------------------

int gOpenError = 0;
int refusingOpen(const char*, int, mode_t) {
    errno = gOpenError;
    return -1;
}

// The file named is replaced by a named pipe just before it is opened.
std::string gReplacedPath;
int openReplacedByAPipe(const char* path, int flags, mode_t mode) {
    if (path == gReplacedPath) {
        ::unlink(path);
        ::mkfifo(path, 0644);
    }
    return realHostCalls().open(path, flags, mode);
}

// Appending to a disk file claims it before looking at it; when it turns out
// to be something else, it is used as that, and no claim stays behind.
TEST(HostFiles, AFileReplacedBeforeItIsOpenedIsUsedAsWhatItIs) {
    ScratchFolder folder;
    folder.write("SWAPPED", "x");
    HostCallsRestorer restorer;
    hostCalls().open = openReplacedByAPipe;
    gReplacedPath = folder / "SWAPPED";
    OpenedFile file = openForAppending(gReplacedPath);
    struct stat status {};
    ASSERT_EQ(::fstat(file.descriptor, &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(file.sizeAtOpen, -1);
    EXPECT_FALSE(file.characterDevice);
    const int other = ::open(gReplacedPath.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    struct flock turn {};
    turn.l_type = F_WRLCK;
    turn.l_whence = SEEK_SET;
    turn.l_start = std::numeric_limits<off_t>::max() - 1;
    turn.l_len = 1;
    ASSERT_EQ(::fcntl(other, F_OFD_GETLK, &turn), 0);
    EXPECT_EQ(turn.l_type, F_UNLCK);
    ::close(other);
    closeFile(file);
}

TEST(HostFiles, RefusedOpensGiveTheFailuresOfTheirMode) {
    ScratchFolder folder;
    folder.write("DATA", "x");
    HostCallsRestorer restorer;
    hostCalls().open = refusingOpen;
    struct Row {
        int error;
        int reading;
        int appending;
    };
    const Row rows[] = {
        {EACCES, 75, 75},  {EPERM, 75, 75},  {EISDIR, 75, 75}, {ENOENT, 53, 76},    {ENOTDIR, 76, 76},
        {EMFILE, 53, 67},  {ENFILE, 53, 67}, {ENOSPC, 53, 67}, {EDQUOT, 53, 67},    {EROFS, 70, 70},
        {ETXTBSY, 70, 70}, {EAGAIN, 70, 70}, {EIO, 57, 57},    {ENOMEDIUM, 71, 71}, {EMEDIUMTYPE, 72, 72},
        {ELOOP, 53, 75},   {ENXIO, 53, 75},
    };
    for (const Row& row : rows) {
        gOpenError = row.error;
        EXPECT_EQ(readByName(folder / "DATA"), "failure " + std::to_string(row.reading)) << std::strerror(row.error);
        EXPECT_EQ(appendFailure(folder / "DATA"), row.appending) << std::strerror(row.error);
    }
    // A device that cannot be opened is unavailable.
    gOpenError = ENOENT;
    EXPECT_EQ(readByName("KYBD:"), "failure 68");
    EXPECT_EQ(readByName("COM1:"), "failure 68");
    EXPECT_EQ(appendFailure("com2:9600,n,8,1"), 68);
}

TEST(HostFiles, ReadRefusals) {
    EXPECT_EQ(readRefusal(EIO, true), 57);
    EXPECT_EQ(readRefusal(EAGAIN, true), 57);
    EXPECT_EQ(readRefusal(EACCES, false), 75);
    EXPECT_EQ(readRefusal(EISDIR, false), 75);
    EXPECT_EQ(readRefusal(EAGAIN, false), 70);
    EXPECT_EQ(readRefusal(EWOULDBLOCK, false), 70);
    EXPECT_EQ(readRefusal(EIO, false), 57);
    EXPECT_EQ(readRefusal(ENOMEDIUM, false), 71);
}

// --- Another process's claims on the file ------------------------------------

// A child process that holds a claim on a file until the test lets it go.
struct ClaimingProcess {
    pid_t child = -1;
    int release[2] = {-1, -1};

    // `claim` runs in the child on a descriptor opened for reading and
    // writing; it returns whether the claim was made.
    ClaimingProcess(const std::string& path, bool (*claim)(int descriptor)) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int descriptor = ::open(path.c_str(), O_RDWR);
            const char answer = descriptor >= 0 && claim(descriptor) ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            char ignored;
            (void)!::read(release[0], &ignored, 1);  // ends when the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char answer = 'n';
        if (::read(ready[0], &answer, 1) != 1 || answer != 'y') child = -1;
        ::close(ready[0]);
    }
    ~ClaimingProcess() {
        ::close(release[1]);
        if (child > 0) ::waitpid(child, nullptr, 0);
    }
    bool holding() const { return child > 0; }
};

bool exclusiveFlock(int descriptor) { return ::flock(descriptor, LOCK_EX) == 0; }
bool sharedFlock(int descriptor) { return ::flock(descriptor, LOCK_SH) == 0; }

bool recordLock(int descriptor, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(descriptor, F_SETLK, &lock) == 0;
}
bool writeRecordLock(int descriptor) { return recordLock(descriptor, F_WRLCK); }
bool readRecordLock(int descriptor) { return recordLock(descriptor, F_RDLCK); }

// A record lock on the first two bytes only.
bool partRecordLock(int descriptor, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_len = 2;
    return ::fcntl(descriptor, F_SETLK, &lock) == 0;
}
bool partWriteRecordLock(int descriptor) { return partRecordLock(descriptor, F_WRLCK); }
bool partReadRecordLock(int descriptor) { return partRecordLock(descriptor, F_RDLCK); }

TEST(HostFiles, AFileLockedByAnotherProcessIs70) {
    ScratchFolder folder;
    folder.write("DATA", "x");
    const std::string name = folder / "DATA";
    // Reading asks for a shared claim, so only an exclusive one refuses it;
    // appending refuses every claim of another process, on any part of the file.
    const struct {
        bool (*claim)(int descriptor);
        const char* reading;
    } claims[] = {{exclusiveFlock, "failure 70"},      {sharedFlock, "x"},
                  {writeRecordLock, "failure 70"},     {readRecordLock, "x"},
                  {partWriteRecordLock, "failure 70"}, {partReadRecordLock, "x"}};
    for (const auto& row : claims) {
        ClaimingProcess other(name, row.claim);
        ASSERT_TRUE(other.holding());
        EXPECT_EQ(readByName(name), row.reading);
        EXPECT_EQ(appendFailure(name), 70);
    }
    EXPECT_EQ(readByName(name), "x");
    EXPECT_EQ(appendFailure(name), 0);
}

}  // namespace

namespace {

// The failure and its address (segment:offset, as a report shows them)
// that `action` raised, or "none".
std::string failureAddressOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RunError& error) {
        char text[32];
        std::snprintf(text, sizeof text, "%d at %04X:%04X", error.number, error.segment, error.offset);
        return text;
    }
    return "none";
}

}  // namespace

// A failure report shows the address the failure was raised at; reports of
// the host's refusals keep the addresses they have always had, each its
// own, wherever the code that raises them lies.
TEST(HostFiles, EachRefusalIsReportedAtItsOwnFixedAddress) {
    ScratchFolder folder;
    folder.write("DATA", "x");
    folder.write("GONE", "x");
    folder.makeFolder("SUB");
    ASSERT_EQ(::mkfifo((folder / "PIPE").c_str(), 0644), 0);
    const InFolder current(folder.path);
    HostCallsRestorer restorer;
    const auto reading = [](const std::string& typed) {
        return [typed] {
            OpenedFile file = openForReading(typed);
            closeFile(file);
        };
    };
    const auto appending = [](const std::string& typed) {
        return [typed] {
            OpenedFile file = openForAppending(typed);
            closeFile(file);
        };
    };
    const auto refused = [](const int error, std::function<void()> action) {
        return [error, action] {
            gOpenError = error;
            hostCalls().open = refusingOpen;
            action();
        };
    };
    // Opened once, so that the next opening takes the path kept for it.
    const auto openedBefore = [&](const std::string& typed, std::function<void()> change) {
        return [=] {
            hostCalls() = realHostCalls();
            reading(typed)();
            change();
        };
    };
    const struct {
        const char* what;
        std::function<void()> before;
        std::function<void()> action;
        const char* reported;
    } cases[] = {
        {"another drive", [] {}, reading("D:\\DATA"), "68 at 0010:00CA"},
        {"a folder on the way missing", [] {}, reading("NOFOLDER\\DATA"), "76 at 0010:00D0"},
        {"a folder opened as a file", [] {}, reading("SUB"), "75 at 0010:013C"},
        {"a device in a mode it refuses", [] {}, appending("KYBD:"), "54 at 0010:0166"},
        {"a device that cannot be opened", [] {}, refused(ENOENT, reading("KYBD:")), "68 at 0010:016D"},
        {"a pipe that cannot be opened", [] {}, refused(EACCES, appending("PIPE")), "75 at 0010:017D"},
        {"a file missing", [] {}, reading("MISSING"), "53 at 0010:01D2"},
        {"a file opened again, refused", openedBefore("DATA", [] {}), refused(EIO, reading("DATA")), "57 at 0010:0201"},
        {"a file opened again, gone", openedBefore("GONE", [&] { ASSERT_EQ(::unlink((folder / "GONE").c_str()), 0); }),
         reading("GONE"), "53 at 0010:0203"},
        {"no name", [] {}, reading(""), "52 at 0010:0208"},
    };
    for (const auto& c : cases) {
        hostCalls() = realHostCalls();
        c.before();
        EXPECT_EQ(failureAddressOf(c.action), c.reported) << c.what;
    }
}
