/*
 * Appends text to files in a test folder and compares the bytes left there, or the failure number
 * that came out. Text gathers in the AppendFile and goes to the host at closing, so a refused
 * write shows up in close and not in write. Tests that need a fault put a steered write function
 * into hostCalls() and set the shared variables it reads before they close the file. An
 * end-of-file mark (0x1A) near the end of the file decides where new text starts.
 */
#include "host/AppendFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "output/OutputFolder.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

using AppendFileTest = OutputFolder;

// Runs one whole append. The close is needed for the text to arrive: an AppendFile that goes out
// of scope earlier drops what it holds, as the unwinding test below shows.
void append(const std::string& typedName, const std::string& text) {
    AppendFile file;
    openForAppend(file, typedName);
    write(file, text);
    close(file);
}

// F_GETFD on a number that is not open fails with EBADF. Ask before another file is opened,
// because the host may hand the same number out again.
bool descriptorIsClosed(int descriptor) { return ::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF; }

// --- Host write calls that a test can steer --------------------------------

std::vector<std::size_t> writeSizes;  // the size of every write asked for
std::size_t allowance = 0;            // bytes the host still takes before it is full
int refusal = 0;                      // the errno of a refused write

ssize_t countingWrite(int descriptor, const void* buffer, size_t count) {
    writeSizes.push_back(count);
    return ::write(descriptor, buffer, count);
}

// Plays a disk that fills up: with an allowance of 100, a write of 600 bytes takes 100, and a
// further call returns 0 without setting errno.
ssize_t fillingWrite(int descriptor, const void* buffer, size_t count) {
    const std::size_t taken = std::min(count, allowance);
    allowance -= taken;
    return taken == 0 ? 0 : ::write(descriptor, buffer, taken);
}

ssize_t refusingWrite(int, const void*, size_t) {
    errno = refusal;
    return -1;
}

TEST_F(AppendFileTest, CreatesAnAbsentFileAndEndsLinesWithCrLf) {
    ASSERT_FALSE(exists("new.txt"));
    AppendFile file;
    openForAppend(file, typed("new.txt"));
    write(file, "  0.500");
    endLine(file);
    endLine(file);
    close(file);
    EXPECT_EQ(contents("new.txt"), "  0.500\r\n\r\n");
    EXPECT_EQ(file.file.descriptor, -1);
}

// The text is laid over the old bytes from the mark on, and the rest is kept. With "12" over
// "abc", mark, "defghij", the 1 replaces the mark, the 2 replaces the d, and "efghij" stays. A
// mark with 127 bytes behind it is still found; with 128 behind it, it is not.
TEST_F(AppendFileTest, PlacesNewTextAtTheFirstMarkInTheLast128Bytes) {
    const std::string filler(200, 'a');
    const struct {
        const char* what;
        std::string before;
        std::string text;
        std::string after;
    } cases[] = {
        {"empty file", "", "new", "new"},
        {"no mark", "old\r\n", "new", "old\r\nnew"},
        {"mark is the last byte", "old\r\n\x1A", "new", "old\r\nnew"},
        {"old bytes behind the mark stay behind the new text",
         "abc\x1A"
         "defghij",
         "12", "abc12efghij"},
        {"new text longer than what follows the mark",
         "abc\x1A"
         "de",
         "12345", "abc12345"},
        {"first of two marks",
         "ab\x1A"
         "cd\x1A"
         "ef",
         "XY",
         "abXYd\x1A"
         "ef"},
        {"mark as the first byte of a short file",
         "\x1A"
         "abc",
         "NE", "NEbc"},
        // These two files end in a cut line: the new text starts a line of its own.
        {"mark before the last 128 bytes is not looked for", "\x1A" + filler, "new", "\x1A" + filler + "\r\nnew"},
        {"mark exactly 128 bytes from the end", "x\x1A" + std::string(127, 'b'), "new", "xnew" + std::string(125, 'b')},
        {"mark 129 bytes from the end", "\x1A" + std::string(128, 'b'), "new",
         "\x1A" + std::string(128, 'b') + "\r\nnew"},
        {"earlier mark ignored, later one used", "\x1A" + filler + "\x1A", "new", "\x1A" + filler + "new"},
    };
    for (const auto& c : cases) {
        put("marks.txt", c.before);
        append(typed("marks.txt"), c.text);
        EXPECT_EQ(contents("marks.txt"), c.after) << c.what;
    }
}

TEST_F(AppendFileTest, AppendsAgainWithoutTruncating) {
    append(typed("twice.txt"), "first run\r\n");
    append(typed("twice.txt"), "second run\r\n");
    EXPECT_EQ(contents("twice.txt"), "first run\r\nsecond run\r\n");
}

TEST_F(AppendFileTest, HandsTheTextToTheHostInOneWriteAtClosing) {
    hostCalls().write = countingWrite;
    writeSizes.clear();
    std::string text;
    for (int i = 0; i < 1300; ++i) text += static_cast<char>('a' + i % 26);

    AppendFile file;
    openForAppend(file, typed("blocks.txt"));
    // 1300 bytes in steps of 13 make 100 calls, and the host must see none of them before the
    // close.
    for (std::size_t i = 0; i < text.size(); i += 13) write(file, text.substr(i, 13));
    EXPECT_TRUE(writeSizes.empty());
    close(file);
    EXPECT_EQ(writeSizes, (std::vector<std::size_t>{1300}));
    EXPECT_EQ(contents("blocks.txt"), text);
}

TEST_F(AppendFileTest, DiskFullTakesTheFileBackClosesItAndFails61) {
    put("full.txt", "old\r\n");
    hostCalls().write = fillingWrite;
    allowance = 100;
    // Kept outside the lambda, because the AppendFile is gone by the time its descriptor is
    // checked.
    int descriptor = -1;
    const int failure = failureOf([&] {
        AppendFile file;
        openForAppend(file, typed("full.txt"));
        descriptor = file.file.descriptor;
        write(file, std::string(600, 'x'));
        close(file);
    });
    EXPECT_EQ(failure, 61);
    EXPECT_TRUE(descriptorIsClosed(descriptor));
    // The 100 bytes the host took are taken back.
    EXPECT_EQ(contents("full.txt"), "old\r\n");
}

TEST_F(AppendFileTest, DiskFullWhileClosingLeavesTheFileClosed) {
    hostCalls().write = fillingWrite;
    allowance = 4;
    // Declared outside the lambda so that it outlives the failure: the -1 below shows that close
    // itself let go of the descriptor, without help from a destructor.
    AppendFile file;
    openForAppend(file, typed("full.txt"));
    write(file, "0123456789");
    EXPECT_EQ(failureOf([&] { close(file); }), 61);
    EXPECT_EQ(file.file.descriptor, -1);
    EXPECT_EQ(contents("full.txt"), "");
}

TEST_F(AppendFileTest, RefusedWritesGiveTheirFailures) {
    hostCalls().write = refusingWrite;
    const struct {
        int hostError;
        int failure;
    } cases[] = {
        {ENOSPC, 61}, {EDQUOT, 61}, {EAGAIN, 70}, {EROFS, 70}, {EIO, 57}, {EBADF, 75}, {EACCES, 75}, {EINVAL, 75},
    };
    for (const auto& c : cases) {
        refusal = c.hostError;
        AppendFile file;
        openForAppend(file, typed("refused.txt"));
        const int descriptor = file.file.descriptor;
        write(file, "text");
        EXPECT_EQ(failureOf([&] { close(file); }), c.failure) << "errno " << c.hostError;
        EXPECT_TRUE(descriptorIsClosed(descriptor)) << "errno " << c.hostError;
    }
    EXPECT_EQ(writeRefusal(ENOSPC, true), 57);  // on a device every refused write is a device error
    EXPECT_EQ(contents("refused.txt"), "");
}

TEST_F(AppendFileTest, AFailureElsewhereClosesTheFileAsItWasFound) {
    put("unwind.txt", "old\x1A");
    int descriptor = -1;
    const int failure = failureOf([&] {
        AppendFile file;
        openForAppend(file, typed("unwind.txt"));
        descriptor = file.file.descriptor;
        write(file, "kept");
        // Stands for a failure that has nothing to do with the file. The text is still only held
        // in memory, so unwinding closes the descriptor without writing it, and the old mark stays
        // in place.
        fail(9);
    });
    EXPECT_EQ(failure, 9);
    EXPECT_TRUE(descriptorIsClosed(descriptor));
    EXPECT_EQ(contents("unwind.txt"), "old\x1A");
}

TEST_F(AppendFileTest, ACharacterDeviceIsWrittenWithoutLookingForTheMark) {
    AppendFile file;
    openForAppend(file, "/dev/null");
    EXPECT_TRUE(file.file.characterDevice);
    write(file, std::string(1000, 'z'));
    EXPECT_EQ(failureOf([&] { close(file); }), 0);
}

TEST_F(AppendFileTest, NameFailuresComeFromTheNameRules) {
    // One AppendFile serves all three attempts, since an open that fails leaves the descriptor at
    // -1. The failures are 52 for an empty name, 76 for a folder that is not there and 54 for a
    // device that cannot be appended to.
    AppendFile file;
    EXPECT_EQ(failureOf([&] { openForAppend(file, ""); }), 52);
    EXPECT_EQ(failureOf([&] { openForAppend(file, typed("nofolder/x.txt")); }), 76);
    EXPECT_EQ(failureOf([&] { openForAppend(file, "KYBD:"); }), 54);
    EXPECT_EQ(file.file.descriptor, -1);
}

}  // namespace
