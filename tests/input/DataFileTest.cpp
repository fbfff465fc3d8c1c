#include "classic/input/DataFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/InputFixtures.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

struct DataLayout {
    std::string text;
    std::vector<Real> values;  // X(1,1..3), then X(2,1..3)
};

TEST(DataFile, TwoSimulationsOfThreeSpeciesInAnyLayout) {
    ScratchFolder folder;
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
    ScratchFolder folder;
    // 2^24 + 1 is lost when added to 2^24 in single precision, every time.
    folder.write("DATA", "16777216 1 1");
    AnalysisTables tables = createAnalysisTables(1, 3, 1);
    readDataFile(folder / "DATA", tables, 1, 3);
    EXPECT_EQ(cellValue(tables.sum, 1), 16777216.0f);
    EXPECT_EQ(cellValue(tables.mean, 1), static_cast<Real>(16777216.0L / 3));
}

TEST(DataFile, FailuresOfTheFileAndOfItsCounts) {
    ScratchFolder folder;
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

    // Counts beyond the tables: 9 at the first value with no cell, those
    // before it stored.
    AnalysisTables oneSimulation = createAnalysisTables(1, 3, 1);
    EXPECT_EQ(failureOf([&] { readDataFile(folder / "FIVE", oneSimulation, 2, 3); }), 9);
    EXPECT_EQ(cellValue(oneSimulation.values, 1, 3), 3.0f);
    EXPECT_EQ(cellValue(oneSimulation.mean, 1), 2.0f);
    AnalysisTables twoSpecies = createAnalysisTables(2, 2, 1);
    EXPECT_EQ(failureOf([&] { readDataFile(folder / "FIVE", twoSpecies, 2, 3); }), 9);
    EXPECT_EQ(cellValue(twoSpecies.values, 1, 2), 2.0f);
    EXPECT_EQ(cellValue(twoSpecies.sum, 1), 3.0f);

    // Counts that are not whole: the whole counts up to them are read, and
    // the mean divides by the count as given.
    AnalysisTables notWhole = createAnalysisTables(1.5f, 3.5f, 1);
    EXPECT_EQ(failureOf([&] { readDataFile(folder / "FIVE", notWhole, 1.5f, 3.5f); }), 0);
    EXPECT_EQ(cellValue(notWhole.values, 1, 3), 3.0f);
    EXPECT_EQ(cellValue(notWhole.values, 1, 4), 0.0f);
    EXPECT_EQ(cellValue(notWhole.values, 2, 1), 0.0f);
    EXPECT_EQ(cellValue(notWhole.mean, 1), static_cast<Real>(6.0L / 3.5L));

    // No species: the mean is zero over zero.
    AnalysisTables noSpecies = createAnalysisTables(1, 0, 1);
    EXPECT_EQ(failureOf([&] { readDataFile(folder / "FIVE", noSpecies, 1, 0); }), 6);
}

}  // namespace
