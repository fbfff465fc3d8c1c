/*
 * Compares, byte for byte, the text that the statistics and correlogram writers append to their
 * files. Tables are created for a number of simulations and classes, filled through setResults
 * where there are values to show, appended, and the file is read back whole, so that field widths,
 * line ends and order are checked together. Simulations and classes count from 1. The last test
 * goes past the named files and hands the line writers an AppendFile that was never opened, to see
 * which failure comes first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "core/Tables.h"
#include "classic/output/CorrelogramFile.h"
#include "output/OutputFolder.h"
#include "classic/output/StatisticsFile.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

using ResultFilesTest = OutputFolder;

// One class's values in the order of the columns of a statistics line, so that a braced list in a
// test reads like the line it produces.
struct ClassResult {
    Real moranI;
    Real standardDeviation;
    Real zScore;
};

// Fills classes 1, 2, 3 and so on of one simulation in list order. The list must not be longer
// than the class count the tables were created with; classes beyond the list are left untouched.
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
    // The nines belong to the simulation that is not written: a writer that took the wrong
    // simulation would show 9.000.
    setResults(tables, 1, {{9, 9, 9}, {9, 9, 9}});
    setResults(tables, 2, {{0.1234f, 0.0567f, 2.5f}, {-0.25f, 0.1f, -1.234f}});
    appendStatistics(typed("stats.txt"), tables, 2, 2);
    EXPECT_EQ(contents("stats.txt"),
              "   0.123   0.057   2.500\r\n"
              "  -0.250   0.100  -1.234\r\n");
}

TEST_F(ResultFilesTest, CorrelogramFileGetsOneLineOfMoransIPerSimulation) {
    AnalysisTables tables = createAnalysisTables(1, 3, 4);
    // The ones fill the two tables a correlogram does not use; a 1.000 in the line would mean that
    // the wrong table was read.
    setResults(tables, 1, {{0.4567f, 1, 1}, {0.1234f, 1, 1}, {-0.0321f, 1, 1}, {-0.2468f, 1, 1}});
    appendCorrelogram(typed("corr.txt"), tables, 1, 4);
    EXPECT_EQ(contents("corr.txt"), "  0.457   0.123  -0.032  -0.247 \r\n");
}

TEST_F(ResultFilesTest, AWideValueWidensOnlyItsOwnField) {
    AnalysisTables tables = createAnalysisTables(1, 3, 2);
    // 99.9996 has two digits before the point but rounds to 100.000, so the width must be judged
    // after rounding.
    setResults(tables, 1, {{-12.5f, 0.5f, 1234.5f}, {99.9996f, 0.5f, 0.5f}});
    appendStatistics(typed("stats.txt"), tables, 1, 2);
    appendCorrelogram(typed("corr.txt"), tables, 1, 2);
    // A statistics field is a blank and seven places: -12.500 just fits, while 1234.500 needs
    // eight and is printed whole behind a percent sign.
    EXPECT_EQ(contents("stats.txt"),
              " -12.500   0.500 %1234.500\r\n"
              " 100.000   0.500   0.500\r\n");
    // A correlogram field has only six places between its blanks, so -12.500 and 100.000, which
    // fit in the statistics, are both marked here.
    EXPECT_EQ(contents("corr.txt"), " %-12.500  %100.000 \r\n");
}

TEST_F(ResultFilesTest, NoClassesWritesNothingToStatisticsAndAnEmptyCorrelogramLine) {
    AnalysisTables tables = createAnalysisTables(1, 3, 0);
    appendStatistics(typed("stats.txt"), tables, 1, 0);
    appendCorrelogram(typed("corr.txt"), tables, 1, 0);
    // The file is created even though no line goes into it.
    EXPECT_TRUE(exists("stats.txt"));
    EXPECT_EQ(contents("stats.txt"), "");
    EXPECT_EQ(contents("corr.txt"), "\r\n");
}

TEST_F(ResultFilesTest, ACountBelowOneMakesNoPass) {
    AnalysisTables tables = createAnalysisTables(1, 3, 1);
    // Classes run from 1 up to the count, so both -3 and 0.4 end the loop before class 1, although
    // the tables do hold one class.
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
    // Each append must have reached the file before the next one starts, or the two kinds of line
    // would not alternate by simulation. Correlogram lines are told by their narrower first field
    // and the blank before the line end.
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
    // The end-of-file mark is gone: new lines start in its place, not behind it.
    EXPECT_EQ(contents("corr.txt"), "  0.100 \r\n  0.500 \r\n  0.500 \r\n");
}

// Many classes: the lines are handed to the file in several blocks. Values
// of k/8 below 10 in magnitude have three exact decimals, so the C library's
// "%8.3f" and "%7.3f" give the fields independently.
TEST_F(ResultFilesTest, ManyClassesComeOutWhole) {
    constexpr int kClasses = 600;
    AnalysisTables tables = createAnalysisTables(1, 3, kClasses);
    // The remainder lies in 0 to 158, so values run from -9.875 to 9.875. Class 1 gives (37 - 79)
    // / 8 = -5.25, then -3.875 and -2.5 for the other columns, so swapped columns or lost classes
    // show.
    const auto value = [](int c, int column) { return static_cast<Real>((c * 37 + column * 11) % 159 - 79) / 8; };
    std::string statistics;
    std::string correlogram;
    char text[64];
    for (int c = 1; c <= kClasses; ++c) {
        cell(tables.moranI, 1, c) = value(c, 0);
        cell(tables.standardDeviation, 1, c) = value(c, 1);
        cell(tables.zScore, 1, c) = value(c, 2);
        std::snprintf(text, sizeof text, "%8.3f%8.3f%8.3f\r\n", static_cast<double>(value(c, 0)),
                      static_cast<double>(value(c, 1)), static_cast<double>(value(c, 2)));
        statistics += text;
        std::snprintf(text, sizeof text, "%7.3f ", static_cast<double>(value(c, 0)));
        correlogram += text;
    }
    correlogram += "\r\n";
    appendStatistics(typed("stats.txt"), tables, 1, kClasses);
    appendCorrelogram(typed("corr.txt"), tables, 1, kClasses);
    EXPECT_EQ(contents("stats.txt"), statistics);
    EXPECT_EQ(contents("corr.txt"), correlogram);
}

// A file that is not open fails (52) at the first field handed to it, after
// that field's value was written, and not at all when there is nothing to hand.
TEST_F(ResultFilesTest, AFileNotOpenFailsAtTheFirstField) {
    const Real nan = std::numeric_limits<Real>::quiet_NaN();
    const struct {
        Real firstValue;
        Real classes;
        int statistics;
        int correlogram;
    } cases[] = {
        {0.5f, 2, 52, 52},
        {nan, 2, 6, 6},    // the value is refused before the file is
        {0.5f, 0, 0, 52},  // no field at all; the correlogram's line end still goes to the file
    };
    for (const auto& c : cases) {
        AnalysisTables tables = createAnalysisTables(1, 3, 2);
        // The second class is not a number, so a writer that noticed the closed file only after
        // the first class would fail with 6 instead of 52.
        setResults(tables, 1, {{c.firstValue, c.firstValue, c.firstValue}, {nan, nan, nan}});
        AppendFile closed;
        EXPECT_EQ(failureOf([&] { writeStatisticsLines(closed, tables, 1, c.classes); }), c.statistics);
        EXPECT_EQ(failureOf([&] { writeCorrelogramLine(closed, tables, 1, c.classes); }), c.correlogram);
    }
}

}  // namespace
