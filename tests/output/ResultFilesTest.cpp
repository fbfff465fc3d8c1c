#include <gtest/gtest.h>

#include <string>

#include "core/Tables.h"
#include "output/CorrelogramFile.h"
#include "output/OutputFolder.h"
#include "output/StatisticsFile.h"

using namespace vardelm;

namespace {

using ResultFilesTest = OutputFolder;

struct ClassResult {
    Real moranI;
    Real standardDeviation;
    Real zScore;
};

void setResults(AnalysisTables& tables, Real simulation, std::initializer_list<ClassResult> results) {
    Real c = 1;
    for (const ClassResult& r : results) {
        cell(tables.moranI, simulation, c) = r.moranI;
        cell(tables.standardDeviation, simulation, c) = r.standardDeviation;
        cell(tables.zScore, simulation, c) = r.zScore;
        c = c + 1;
    }
}

TEST_F(ResultFilesTest, StatisticsFileGetsOneLineOfThreeFieldsPerClass) {
    AnalysisTables tables = createAnalysisTables(2, 3, 2);
    setResults(tables, 1, {{9, 9, 9}, {9, 9, 9}});
    setResults(tables, 2, {{0.1234f, 0.0567f, 2.5f}, {-0.25f, 0.1f, -1.234f}});
    appendStatistics(typed("stats.txt"), tables, 2, 2);
    EXPECT_EQ(contents("stats.txt"),
              "   0.123   0.057   2.500\r\n"
              "  -0.250   0.100  -1.234\r\n");
}

TEST_F(ResultFilesTest, CorrelogramFileGetsOneLineOfMoransIPerSimulation) {
    AnalysisTables tables = createAnalysisTables(1, 3, 4);
    setResults(tables, 1, {{0.4567f, 1, 1}, {0.1234f, 1, 1}, {-0.0321f, 1, 1}, {-0.2468f, 1, 1}});
    appendCorrelogram(typed("corr.txt"), tables, 1, 4);
    EXPECT_EQ(contents("corr.txt"), "  0.457   0.123  -0.032  -0.247 \r\n");
}

TEST_F(ResultFilesTest, AWideValueWidensOnlyItsOwnField) {
    AnalysisTables tables = createAnalysisTables(1, 3, 2);
    setResults(tables, 1, {{-12.5f, 0.5f, 1234.5f}, {99.9996f, 0.5f, 0.5f}});
    appendStatistics(typed("stats.txt"), tables, 1, 2);
    appendCorrelogram(typed("corr.txt"), tables, 1, 2);
    EXPECT_EQ(contents("stats.txt"),
              " -12.500   0.500 %1234.500\r\n"
              " 100.000   0.500   0.500\r\n");
    EXPECT_EQ(contents("corr.txt"), " %-12.500  %100.000 \r\n");
}

TEST_F(ResultFilesTest, NoClassesWritesNothingToStatisticsAndAnEmptyCorrelogramLine) {
    AnalysisTables tables = createAnalysisTables(1, 3, 0);
    appendStatistics(typed("stats.txt"), tables, 1, 0);
    appendCorrelogram(typed("corr.txt"), tables, 1, 0);
    EXPECT_TRUE(exists("stats.txt"));
    EXPECT_EQ(contents("stats.txt"), "");
    EXPECT_EQ(contents("corr.txt"), "\r\n");
}

TEST_F(ResultFilesTest, ACountBelowOneMakesNoPass) {
    AnalysisTables tables = createAnalysisTables(1, 3, 1);
    appendStatistics(typed("stats.txt"), tables, 1, -3);
    appendCorrelogram(typed("corr.txt"), tables, 1, 0.4f);
    EXPECT_EQ(contents("stats.txt"), "");
    EXPECT_EQ(contents("corr.txt"), "\r\n");
}

TEST_F(ResultFilesTest, OneNameForBothFilesInterleavesBySimulation) {
    AnalysisTables tables = createAnalysisTables(2, 3, 2);
    setResults(tables, 1, {{0.5f, 0.1f, 1}, {-0.5f, 0.2f, -1}});
    setResults(tables, 2, {{0.25f, 0.3f, 2}, {-0.25f, 0.4f, -2}});
    for (Real simulation : {1.0f, 2.0f}) {
        appendStatistics(typed("both.txt"), tables, simulation, 2);
        appendCorrelogram(typed("both.txt"), tables, simulation, 2);
    }
    EXPECT_EQ(contents("both.txt"),
              "   0.500   0.100   1.000\r\n"
              "  -0.500   0.200  -1.000\r\n"
              "  0.500  -0.500 \r\n"
              "   0.250   0.300   2.000\r\n"
              "  -0.250   0.400  -2.000\r\n"
              "  0.250  -0.250 \r\n");
}

TEST_F(ResultFilesTest, ASecondRunAppendsBelowTheFirst) {
    AnalysisTables tables = createAnalysisTables(1, 3, 1);
    setResults(tables, 1, {{0.5f, 0.1f, 1}});
    put("corr.txt", "  0.100 \r\n\x1A");  // left by an earlier run, with an end-of-file mark
    appendStatistics(typed("stats.txt"), tables, 1, 1);
    appendCorrelogram(typed("corr.txt"), tables, 1, 1);
    appendStatistics(typed("stats.txt"), tables, 1, 1);
    appendCorrelogram(typed("corr.txt"), tables, 1, 1);
    EXPECT_EQ(contents("stats.txt"), "   0.500   0.100   1.000\r\n   0.500   0.100   1.000\r\n");
    EXPECT_EQ(contents("corr.txt"), "  0.100 \r\n  0.500 \r\n  0.500 \r\n");
}

}  // namespace
