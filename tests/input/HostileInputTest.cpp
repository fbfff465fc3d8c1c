// Input files of any origin: an item of megabytes, endless NULs, binary
// noise, a distance file far longer than it needs to be, a character device
// and a named pipe in place of a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <thread>

#include "classic/input/DataFile.h"
#include "classic/input/DistanceFile.h"
#include "input/InputFixtures.h"
#include "classic/input/NumberReader.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

// Reads values until a failure; returns it with the count of values read.
std::pair<int, std::size_t> readUntilFailure(const std::string& typedName, std::size_t limit) {
    NumberReader reader;
    openReader(reader, typedName);
    std::size_t values = 0;
    const int failure = failureOf([&] {
        while (values < limit) {
            (void)readNextValue(reader);
            ++values;
        }
    });
    return {failure, values};
}

TEST(HostileInput, AnItemOfMegabytesIsIllegalFunctionCallBeyond32766Characters) {
    ScratchFolder folder;
    folder.write("HUGE", "1 " + std::string(3'000'000, '7') + " 2");
    EXPECT_EQ(readUntilFailure(folder / "HUGE", 10), std::make_pair(5, std::size_t{1}));
    // At the limit the item is read, by its first 255 characters only.
    folder.write("LONGEST", "0.5" + std::string(32766 - 3, '0') + " 2");
    NumberReader reader;
    openReader(reader, folder / "LONGEST");
    EXPECT_EQ(readNextValue(reader), 0.5f);
    EXPECT_EQ(readNextValue(reader), 2.0f);
}

// NULs are dropped from an item, as many as a disk file holds. From a source
// that may never end, an item that drops more NULs than an item may hold
// characters fails as too long: a source of nothing but NULs would otherwise
// never give its first value.
TEST(HostileInput, NulsAreDroppedAndEndlessNulsEndWithIllegalFunctionCall) {
    ScratchFolder folder;
    for (const std::size_t nuls : {std::size_t{32766}, std::size_t{32767}, std::size_t{100000}}) {
        folder.write("NULS", "1" + std::string(nuls, '\0') + "2 3");
        NumberReader reader;
        openReader(reader, folder / "NULS");
        EXPECT_EQ(readNextValue(reader), 12.0f) << nuls;
        EXPECT_EQ(readNextValue(reader), 3.0f) << nuls;
    }
    EXPECT_EQ(readUntilFailure("/dev/zero", 10), std::make_pair(5, std::size_t{0}));
}

TEST(HostileInput, BinaryNoiseEndsInAFailureOfTheNumbersOrOfTheEnd) {
    ScratchFolder folder;
    std::mt19937 random(20240607);
    for (int file = 0; file < 40; ++file) {
        std::string noise(static_cast<std::size_t>(random() % 20000), '\0');
        for (char& c : noise) c = static_cast<char>(random());
        folder.write("NOISE", noise);
        const auto [failure, values] = readUntilFailure(folder / "NOISE", 1'000'000);
        EXPECT_TRUE(failure == 62 || failure == 6 || failure == 13 || failure == 5) << failure;
        EXPECT_LE(values, noise.size() + 1);
    }
}

// --- A distance file far longer than N x N values ---------------------------

std::size_t gBytesRead = 0;
ssize_t countingRead(int descriptor, void* buffer, size_t count) {
    const ssize_t got = ::read(descriptor, buffer, count);
    if (got > 0) gBytesRead += static_cast<std::size_t>(got);
    return got;
}

TEST(HostileInput, ADistanceFileLongerThanTheMatrixIsReadOnlyAsFarAsNeeded) {
    ScratchFolder folder;
    std::string text = "0 1 2\r\n1 0 3\r\n2 3 0\r\n";
    text += std::string(8'000'000, '9');  // one endless item after the matrix
    folder.write("DIST", text);
    AnalysisTables tables = createAnalysisTables(2, 3, 1);
    HostCallsRestorer restorer;
    hostCalls().read = countingRead;
    for (int simulation = 1; simulation <= 2; ++simulation) {
        gBytesRead = 0;
        readDistanceFile(folder / "DIST", tables, 3);
        EXPECT_EQ(gBytesRead, kReadAhead);
        EXPECT_EQ(cellValue(tables.distances, 1, 3), 2.0f);
        EXPECT_EQ(cellValue(tables.distances, 3, 3), 0.0f);
    }
}

// --- Devices and pipes --------------------------------------------------------

TEST(HostileInput, TheNullDeviceHoldsNoValue) {
    AnalysisTables tables = createAnalysisTables(1, 2, 1);
    EXPECT_EQ(failureOf([&] { readDataFile("/dev/null", tables, 1, 2); }), 62);
    EXPECT_EQ(failureOf([&] { readDataFile("\\DEV\\NULL", tables, 1, 2); }), 62);
    // With nothing to read it is opened and closed without complaint.
    EXPECT_EQ(failureOf([&] { readDataFile("/dev/null", tables, 0, 2); }), 0);
}

// The writer hands its text over in small pieces with pauses, so the reader
// meets reads that return less than a block in the middle of items.
void writeSlowly(const std::string& path, const std::string& text) {
    const int descriptor = ::open(path.c_str(), O_WRONLY);
    if (descriptor < 0) return;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const std::string piece = text.substr(i, 3);
        if (::write(descriptor, piece.data(), piece.size()) < 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(descriptor);
}

TEST(HostileInput, ANamedPipeWithAWriterIsReadLikeAFile) {
    ScratchFolder folder;
    ASSERT_EQ(::mkfifo((folder / "PIPE").c_str(), 0644), 0);
    std::thread writer(writeSlowly, folder / "PIPE", std::string("1.5 2,3\r\n4.25\r\n-5 6e1 7"));
    AnalysisTables tables = createAnalysisTables(2, 3, 1);
    EXPECT_EQ(failureOf([&] { readDataFile(folder / "pipe", tables, 2, 3); }), 0);
    writer.join();
    EXPECT_EQ(cellValue(tables.values, 1, 1), 1.5f);
    EXPECT_EQ(cellValue(tables.values, 1, 3), 3.0f);
    EXPECT_EQ(cellValue(tables.values, 2, 1), 4.25f);
    EXPECT_EQ(cellValue(tables.values, 2, 3), 60.0f);
    EXPECT_EQ(cellValue(tables.mean, 2), roundToReal(divide(59.25f, 3)));

    // A writer that stops early: the reader meets the end of the data.
    std::thread shortWriter(writeSlowly, folder / "PIPE", std::string("1 2"));
    EXPECT_EQ(failureOf([&] { readDataFile(folder / "PIPE", tables, 1, 3); }), 62);
    shortWriter.join();
}

}  // namespace
