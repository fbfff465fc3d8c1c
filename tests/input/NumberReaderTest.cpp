#include "input/NumberReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/DataFile.h"
#include "input/DistanceFile.h"
#include "input/InputFixtures.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

// --- The reader on real files -------------------------------------------------

TEST(NumberReader, ReadsAFileAcrossManyBlocksAndAgainFromItsStartAfterReopening) {
    TempFolder folder;
    std::string text;
    for (int i = 1; i <= 1000; ++i) text += std::to_string(i) + (i % 7 == 0 ? "\r\n" : i % 5 == 0 ? "\n" : ",");
    folder.write("MANY.TXT", text);
    NumberReader reader;
    openReader(reader, folder / "many.txt");
    for (int i = 1; i <= 1000; ++i) ASSERT_EQ(readNextValue(reader), static_cast<Real>(i)) << i;
    EXPECT_EQ(failureOf([&] { readNextValue(reader); }), 62);
    openReader(reader, folder / "MANY.TXT");
    EXPECT_EQ(readNextValue(reader), 1.0f);
    closeReader(reader);
    closeReader(reader);
    EXPECT_EQ(reader.file.descriptor, -1);
}

TEST(NumberReader, EmptyAndShortFilesEndWith62) {
    TempFolder folder;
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
ssize_t interruptedRead(int descriptor, void* buffer, size_t count) {
    if (gInterruptions > 0) {
        --gInterruptions;
        errno = EINTR;
        return -1;
    }
    return ::read(descriptor, buffer, count);
}

int gPipeEnd = -1;
int openPipe(const char*, int, mode_t) { return ::dup(gPipeEnd); }

TEST(NumberReader, RefusedReadsAre75Or70OnADiskFileAnd57OnADevice) {
    TempFolder folder;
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
        openReader(reader, folder / "DATA");
        EXPECT_EQ(failureOf([&] { readNextValue(reader); }), failure) << error;
    }

    // "KYBD:" on a pipe in place of the terminal: a character device.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    gPipeEnd = ends[0];
    hostCalls() = realHostCalls();
    hostCalls().open = openPipe;
    ASSERT_EQ(::write(ends[1], "4\r\n5\n", 5), 5);
    ::close(ends[1]);
    openReader(reader, "KYBD:");
    EXPECT_TRUE(reader.file.characterDevice);
    EXPECT_EQ(readNextValue(reader), 4.0f);
    EXPECT_EQ(readNextValue(reader), 5.0f);
    EXPECT_EQ(failureOf([&] { readNextValue(reader); }), 62);
    hostCalls().read = refusingRead;
    gReadError = EACCES;
    openReader(reader, "kybd:");
    EXPECT_EQ(failureOf([&] { readNextValue(reader); }), 57);
    closeReader(reader);
    ::close(ends[0]);
}

// --- The data file ---------------------------------------------------------------

struct DataLayout {
    std::string text;
    std::vector<Real> values;  // X(1,1..3), then X(2,1..3)
};

TEST(DataFile, TwoSimulationsOfThreeSpeciesInAnyLayout) {
    TempFolder folder;
    const DataLayout layouts[] = {
        {"1 2 3 4 5 6", {1, 2, 3, 4, 5, 6}},
        {"1 2 3\r\n4 5 6\r\n", {1, 2, 3, 4, 5, 6}},
        {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", {1, 2, 3, 4, 5, 6}},
        {"1 2 3 4\r\n5 6\r\n", {1, 2, 3, 4, 5, 6}},
        {"1 2 3\n4 5 6\n", {1, 2, 3, 4, 5, 6}},
        {"1,2,3,4,5,6,7,8", {1, 2, 3, 4, 5, 6}},
        {"1 2 3\r\n\r\n4 5 6\r\n", {1, 2, 3, 0, 4, 5}},
        {"1 2 3\n\n4 5 6\n", {1, 2, 3, 0, 4, 5}},
    };
    for (const DataLayout& layout : layouts) {
        folder.write("SIMS.DAT", layout.text);
        AnalysisTables tables = createAnalysisTables(2, 3, 1);
        readDataFile(folder / "sims.dat", tables, 2, 3);
        std::vector<Real> read;
        for (int i = 1; i <= 2; ++i)
            for (int a = 1; a <= 3; ++a) read.push_back(cellValue(tables.values, i, a));
        EXPECT_EQ(read, layout.values) << layout.text;
        for (int i = 1; i <= 2; ++i) {
            const Real sum = cellValue(tables.sum, i);
            EXPECT_EQ(sum, read[3 * (i - 1)] + read[3 * (i - 1) + 1] + read[3 * (i - 1) + 2]);
            EXPECT_EQ(cellValue(tables.mean, i), static_cast<Real>(static_cast<Extended>(sum) / 3)) << layout.text;
        }
        EXPECT_EQ(cellValue(tables.values, 0, 1), 0.0f);
        EXPECT_EQ(cellValue(tables.values, 1, 0), 0.0f);
    }
}

TEST(DataFile, SumIsStoredAfterEveryAddition) {
    TempFolder folder;
    // 2^24 + 1 is lost when added to 2^24 in single precision, every time.
    folder.write("DATA", "16777216 1 1");
    AnalysisTables tables = createAnalysisTables(1, 3, 1);
    readDataFile(folder / "DATA", tables, 1, 3);
    EXPECT_EQ(cellValue(tables.sum, 1), 16777216.0f);
    EXPECT_EQ(cellValue(tables.mean, 1), static_cast<Real>(16777216.0L / 3));
}

TEST(DataFile, FailuresOfTheFileAndOfItsCounts) {
    TempFolder folder;
    folder.write("FIVE", "1 2 3 4 5");
    folder.write("LF", "1\n2\n3\n");
    AnalysisTables tables = createAnalysisTables(2, 3, 1);
    EXPECT_EQ(failureOf([&] { readDataFile(folder / "FIVE", tables, 2, 3); }), 62);
    EXPECT_EQ(cellValue(tables.values, 2, 2), 5.0f);  // values before the missing one are kept
    EXPECT_EQ(failureOf([&] { readDataFile(folder / "MISSING", tables, 2, 3); }), 53);
    EXPECT_EQ(failureOf([&] { readDataFile("", tables, 2, 3); }), 52);

    // No simulation: the file is still opened (so a missing one fails) and nothing is read.
    AnalysisTables none = createAnalysisTables(0, 3, 1);
    EXPECT_EQ(failureOf([&] { readDataFile(folder / "MISSING", none, 0, 3); }), 53);
    EXPECT_EQ(failureOf([&] { readDataFile(folder / "FIVE", none, 0, 3); }), 0);
    EXPECT_EQ(failureOf([&] { readDataFile(folder / "FIVE", none, -1, 3); }), 0);

    // No species: the mean is zero over zero.
    AnalysisTables noSpecies = createAnalysisTables(1, 0, 1);
    EXPECT_EQ(failureOf([&] { readDataFile(folder / "FIVE", noSpecies, 1, 0); }), 6);
}

// --- The distance file -----------------------------------------------------------

TEST(DistanceFile, ReadsTheWholeMatrixFromItsStartEveryTime) {
    TempFolder folder;
    folder.write("W.TXT", "0 1 2\r\n1 0 3\r\n2 3 0\r\n");
    AnalysisTables tables = createAnalysisTables(1, 3, 1);
    const Real expected[3][3] = {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}};
    for (int pass = 0; pass < 3; ++pass) {
        readDistanceFile(folder / "w.txt", tables, 3);
        for (int a = 1; a <= 3; ++a)
            for (int b = 1; b <= 3; ++b) EXPECT_EQ(cellValue(tables.distances, a, b), expected[a - 1][b - 1]);
        cell(tables.distances, 1, 2) = 99;  // overwritten by the next reading
    }
    folder.write("W.TXT", "0 1 2 1 0 3 2 3");
    EXPECT_EQ(failureOf([&] { readDistanceFile(folder / "W.TXT", tables, 3); }), 62);
    folder.write("W.TXT", "0 1 2 1 0 3 2 3 1E39");
    EXPECT_EQ(failureOf([&] { readDistanceFile(folder / "W.TXT", tables, 3); }), 6);
    EXPECT_EQ(failureOf([&] { readDistanceFile(folder / "NONE", tables, 3); }), 53);
}

// Items run on across lines as they come; the rest of the file is not read.
TEST(DistanceFile, TakesTheItemsInOrderWhateverTheLines) {
    TempFolder folder;
    folder.write("dist.txt", "0 1 2,3\r\n-0 7\r\n\r\n9 4 4 4\r\n");
    AnalysisTables tables = createAnalysisTables(1, 3, 1);
    readDistanceFile(folder / "dist.txt", tables, 3);
    const Real expected[3][3] = {{0, 1, 2}, {3, 0, 7}, {0, 9, 4}};  // "-0" reads as 0, the empty line as 0
    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) EXPECT_EQ(cellValue(tables.distances, a, b), expected[a - 1][b - 1]);
}

// A matrix larger than the tables is a fault of the caller, never a write
// past them.
TEST(DistanceFile, RefusesTablesOfFewerSpecies) {
    TempFolder folder;
    folder.write("dist.txt", "0 1 2 1 0 3 2 3 0");
    AnalysisTables tables = createAnalysisTables(1, 2, 1);
    EXPECT_THROW(readDistanceFile(folder / "dist.txt", tables, 3), std::logic_error);
    EXPECT_THROW(readDistanceFile(folder / "dist.txt", tables, 1.5f), std::logic_error);
}

}  // namespace
