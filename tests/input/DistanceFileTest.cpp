#include "classic/input/DistanceFile.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "input/InputFixtures.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

TEST(DistanceFile, ReadsTheWholeMatrixFromItsStartEveryTime) {
    ScratchFolder folder;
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
    ScratchFolder folder;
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
    ScratchFolder folder;
    folder.write("dist.txt", "0 1 2 1 0 3 2 3 0");
    AnalysisTables tables = createAnalysisTables(1, 2, 1);
    EXPECT_THROW(readDistanceFile(folder / "dist.txt", tables, 3), std::logic_error);
    EXPECT_THROW(readDistanceFile(folder / "dist.txt", tables, 1.5f), std::logic_error);
}

}  // namespace
