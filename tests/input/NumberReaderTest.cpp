#include "classic/input/NumberReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "input/InputFixtures.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

// --- The reader on real files -------------------------------------------------

TEST(NumberReader, ReadsAFileAcrossManyBlocksAndAgainFromItsStartAfterReopening) {
    ScratchFolder folder;
    std::string text;
    // Multiples of 7 are tested first, so 35 ends with CR LF, 10 with a bare LF and 11 with a
    // comma.
    for (int i = 1; i <= 1000; ++i) text += std::to_string(i) + (i % 7 == 0 ? "\r\n" : i % 5 == 0 ? "\n" : ",");
    folder.write("MANY.TXT", text);
    NumberReader reader;
    openReader(reader, folder / "many.txt");
    for (int i = 1; i <= 1000; ++i) ASSERT_EQ(readNextValue(reader), static_cast<Real>(i)) << i;
    EXPECT_EQ(failureOf([&] { readNextValue(reader); }), 62);
    // Opened again without a close in between; reading must restart at 1, not stay at the end.
    openReader(reader, folder / "MANY.TXT");
    EXPECT_EQ(readNextValue(reader), 1.0f);
    closeReader(reader);
    closeReader(reader);
    EXPECT_EQ(reader.file.descriptor, -1);
}

TEST(NumberReader, EmptyAndShortFilesEndWith62) {
    ScratchFolder folder;
    folder.write("EMPTY", "");
    folder.write("BLANKS", "    ");
    folder.write("TWO", "1 2");
    NumberReader reader;
    openReader(reader, folder / "EMPTY");
    EXPECT_EQ(failureOf([&] { readNextValue(reader); }), 62);
    openReader(reader, folder / "BLANKS");
    EXPECT_EQ(failureOf([&] { readNextValue(reader); }), 62);
    openReader(reader, folder / "TWO");
    EXPECT_EQ(readNextValue(reader), 1.0f);
    // The end of the file also ends a number: 2 is still delivered, and only the next read fails.
    EXPECT_EQ(readNextValue(reader), 2.0f);
    EXPECT_EQ(failureOf([&] { readNextValue(reader); }), 62);
}

// --- Reads that the host refuses ----------------------------------------------

int gReadError = 0;
ssize_t refusingRead(int, void*, size_t) {
    errno = gReadError;
    return -1;
}

int gInterruptions = 0;
// Fails gInterruptions times, then reads for real, so the value arrives only if the reader repeats
// the call.
ssize_t interruptedRead(int descriptor, void* buffer, size_t count) {
    if (gInterruptions > 0) {
        --gInterruptions;
        errno = EINTR;
        return -1;
    }
    return ::read(descriptor, buffer, count);
}

int gPipeEnd = -1;
// A duplicate for each opening keeps gPipeEnd open when the reader closes its own descriptor.
int openPipe(const char*, int, mode_t) { return ::dup(gPipeEnd); }

TEST(NumberReader, RefusedReadsAre75Or70OnADiskFileAnd57OnADevice) {
    ScratchFolder folder;
    folder.write("DATA", "1 2");
    HostCallsRestorer restorer;
    NumberReader reader;

    hostCalls().read = interruptedRead;
    gInterruptions = 3;
    openReader(reader, folder / "DATA");
    EXPECT_EQ(readNextValue(reader), 1.0f);

    hostCalls().read = refusingRead;
    for (const auto& [error, failure] : {std::pair{EACCES, 75}, {EAGAIN, 70}, {EIO, 57}}) {
        gReadError = error;
        // Opening stands outside failureOf: the refusal must surface at the first value, not here.
        openReader(reader, folder / "DATA");
        EXPECT_EQ(failureOf([&] { readNextValue(reader); }), failure) << error;
    }

    // "KYBD:" on a pipe in place of the terminal: a character device.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    gPipeEnd = ends[0];
    hostCalls() = realHostCalls();
    hostCalls().open = openPipe;
    // With the write end closed next, the reader meets the end after these 5 bytes instead of
    // waiting for more.
    ASSERT_EQ(::write(ends[1], "4\r\n5\n", 5), 5);
    ::close(ends[1]);
    openReader(reader, "KYBD:");
    EXPECT_TRUE(reader.file.characterDevice);
    EXPECT_EQ(readNextValue(reader), 4.0f);
    EXPECT_EQ(readNextValue(reader), 5.0f);
    EXPECT_EQ(failureOf([&] { readNextValue(reader); }), 62);
    hostCalls().read = refusingRead;
    // The same EACCES gave 75 on the disk file.
    gReadError = EACCES;
    openReader(reader, "kybd:");
    EXPECT_EQ(failureOf([&] { readNextValue(reader); }), 57);
    closeReader(reader);
    ::close(ends[0]);
}

}  // namespace
