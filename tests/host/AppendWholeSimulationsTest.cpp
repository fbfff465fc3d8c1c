// What a result file holds when other writers and faults meet an append:
// another run that appends while this one waits for its lock, a process that
// appends without any lock, writes the host refuses or takes only in part,
// and a last line cut by an earlier run. The file only ever holds whole
// appends, each in one piece, never joined onto a cut line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/AppendFile.h"
#include "output/OutputFolder.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

using AppendWholeSimulations = OutputFolder;

// --- Another writer that strikes at a chosen call ------------------------------

std::string gOtherPath;   // the file the other writer appends to
std::string gOtherBytes;  // what it appends, once

void appendAsAnotherWriter() {
    if (gOtherBytes.empty()) return;
    const int descriptor = ::open(gOtherPath.c_str(), O_WRONLY | O_APPEND);
    if (descriptor >= 0) {
        if (::write(descriptor, gOtherBytes.data(), gOtherBytes.size()) < 0) ADD_FAILURE() << "other writer";
        ::close(descriptor);
    }
    gOtherBytes.clear();
}

// Another run that held the lock and appended while this one waited for it.
int lockGrantedAfterAnotherRun(int descriptor, int operation) {
    const int result = realHostCalls().lock(descriptor, operation);
    if ((operation & LOCK_EX) != 0) appendAsAnotherWriter();
    return result;
}

// A process that appends with no lock at all, just before this one writes.
ssize_t writeAfterAnUnlockedAppender(int descriptor, const void* buffer, size_t count) {
    appendAsAnotherWriter();
    return ::write(descriptor, buffer, count);
}

void append(const std::string& typedName, const std::string& text) {
    AppendFile file;
    openForAppend(file, typedName);
    write(file, text);
    close(file);
}

TEST_F(AppendWholeSimulations, AnotherWritersLinesAreNeverWrittenOver) {
    const struct {
        const char* what;
        HostCalls calls;
    } writers[] = {
        {"a run that appended while this one waited for the lock",
         [] {
             HostCalls calls = realHostCalls();
             calls.lock = lockGrantedAfterAnotherRun;
             return calls;
         }()},
        {"a process that appends without a lock",
         [] {
             HostCalls calls = realHostCalls();
             calls.write = writeAfterAnUnlockedAppender;
             return calls;
         }()},
    };
    for (const auto& writer : writers) {
        put("shared.txt", "old\r\n");
        gOtherPath = folder + "/shared.txt";
        gOtherBytes = "other run\r\n";
        hostCalls() = writer.calls;
        append(typed("shared.txt"), "  0.125\r\n");
        hostCalls() = realHostCalls();
        EXPECT_EQ(contents("shared.txt"), "old\r\nother run\r\n  0.125\r\n") << writer.what;
    }
}

// --- Writes the host refuses or takes in part ------------------------------------

// The first write asked for is steered: it takes at most `gRoom` bytes, and
// fails with `gRefusal` when that is none. Later writes (the bytes put back
// over an end-of-file mark, which need no new room) go through.
std::vector<std::size_t> gWriteSizes;
std::size_t gRoom = 0;
int gRefusal = 0;

ssize_t steeredWrite(int descriptor, const void* buffer, size_t count) {
    gWriteSizes.push_back(count);
    if (gWriteSizes.size() > 1) return ::write(descriptor, buffer, count);
    const std::size_t taken = std::min(count, gRoom);
    if (taken == 0) {
        errno = gRefusal;
        return -1;
    }
    return ::write(descriptor, buffer, taken);
}

TEST_F(AppendWholeSimulations, AFailedAppendTakesTheFileBackAsItWas) {
    const std::string before[] = {"", "old\r\n",
                                  "abc\x1A"
                                  "defghij",
                                  "old\r\n\x1A"};
    const struct {
        const char* what;
        std::size_t room;
        int error;
        int failure;
    } faults[] = {
        {"disk full partway", 100, ENOSPC, 61},
        {"disk full at once", 0, ENOSPC, 61},
        {"file-size limit partway", 700, EFBIG, 61},
        {"quota", 0, EDQUOT, 61},
        {"a write taken in part", 3, EIO, 61},
        {"the disk fails", 0, EIO, 57},
        {"refused", 0, EACCES, 75},
    };
    for (const std::string& old : before) {
        for (const auto& fault : faults) {
            put("back.txt", old);
            hostCalls().write = steeredWrite;
            gWriteSizes.clear();
            gRoom = fault.room;
            gRefusal = fault.error;
            const int failure = failureOf([&] { append(typed("back.txt"), std::string(1000, 'x') + "\r\n"); });
            hostCalls() = realHostCalls();
            EXPECT_EQ(failure, fault.failure) << fault.what;
            EXPECT_EQ(contents("back.txt"), old) << fault.what << " on " << testing::PrintToString(old);
        }
    }
}

// --- A line cut by an earlier run ------------------------------------------------

TEST_F(AppendWholeSimulations, NewLinesNeverJoinALastLineThatWasCut) {
    const struct {
        std::string before;
        std::string after;
    } cases[] = {
        {"", "new\r\n"},
        {"old\r\n", "old\r\nnew\r\n"},
        {"old\r\n   0.1", "old\r\n   0.1\r\nnew\r\n"},          // cut inside a line
        {"old\r\n   0.125\r", "old\r\n   0.125\r\r\nnew\r\n"},  // cut between CR and LF
        {"lf line\n", "lf line\nnew\r\n"},                      // an LF alone ends a line too
        {"old\r\n\x1A", "old\r\nnew\r\n"},                      // the mark takes the new text, as ever
        {"cut\x1A"
         "rest",
         "cutnew\r\n"},
    };
    for (const auto& c : cases) {
        put("cut.txt", c.before);
        append(typed("cut.txt"), "new\r\n");
        EXPECT_EQ(contents("cut.txt"), c.after) << testing::PrintToString(c.before);
    }
}

}  // namespace
