#include <gtest/gtest.h>

#include "core/Tables.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

struct Counts {
    Real simulations, species, classes;
    int failure;
};

TEST(Tables, LimitsAndTheirFailuresInTheOrderOfCreation) {
    const Counts cases[] = {
        {0, 127, 5, 0},      // species tables of exactly 16,384 entries
        {0, 128, 5, 9},      // (N+1)^2 entries beyond the limit
        {127, 127, 127, 0},  // the largest run the tables allow
        {-1, 10, 5, 9},      // a range ending below 0
        {-1.4f, 10, 5, 9},   // rounds to -1
        {-0.5f, 10, 5, 0},   // rounds to 0 (ties to even)
        {40000, 10, 5, 6},   // not an index at all: 6 before 9
        {5, 10, 40000, 6},   // the class limits table comes first
        {200, 100, 5, 9},    // simulations by species too large
        {16382, 0, 0, 0},    // a one-range table of 16,383 entries
        {0, 0, 16382, 0},    // NDC + 2 entries at the limit
        {0, 0, 16383, 9},
    };
    for (const Counts& c : cases)
        EXPECT_EQ(failureOf([&] { createAnalysisTables(c.simulations, c.species, c.classes); }), c.failure)
            << c.simulations << " " << c.species << " " << c.classes;
}

TEST(Tables, SimulationCountIsConvertedBeforeTheOtherCount) {
    // 40,000 simulations would be 6; the species count of -2 would be 9. The
    // first two-way table converts the simulation count first.
    EXPECT_EQ(failureOf([] { createAnalysisTables(40000, -2, 1); }), 6);
    EXPECT_EQ(failureOf([] { createAnalysisTables(3, -2, 1); }), 9);
}

TEST(Tables, TablesAreZeroFilledAndIndexedByRoundedReals) {
    AnalysisTables tables = createAnalysisTables(2, 3, 4);
    EXPECT_EQ(tables.classLimits.cells.size(), 6u);
    EXPECT_EQ(tables.values.cells.size(), 12u);
    for (float v : tables.values.cells) EXPECT_EQ(v, 0.0f);
    cell(tables.values, 2.4f, 2.6f) = 7;
    EXPECT_EQ(cellValue(tables.values, 2, 3), 7);
    EXPECT_EQ(failureOf([&] { cell(tables.values, 3, 1); }), 9);
    EXPECT_EQ(failureOf([&] { cell(tables.values, 1, -1); }), 9);
}

// A row is handed out only where reading it directly gives what the index
// checks give, for every whole column the loop from 1 to the last meets.
TEST(Tables, RowsAWholeRowOnlyWhereEveryIndexIsInside) {
    RealTable table = createTable(3, 4);  // 0..3 by 0..4
    for (std::size_t k = 0; k < table.cells.size(); ++k) table.cells[k] = static_cast<Real>(k);
    const struct {
        Real row;
        Real last;
        bool given;
    } cases[] = {
        {2, 4, true},  {0, 4, true},  {3, 4, true},   {2, 4.5f, true},  {2, 0, true},     {2, -3, true},
        {2, 5, false}, {4, 1, false}, {-1, 1, false}, {1.5f, 1, false}, {2.4f, 1, false},
    };
    for (const auto& c : cases) {
        const Real* row = wholeRow(table, c.row, c.last);
        ASSERT_EQ(row != nullptr, c.given) << c.row << " " << c.last;
        if (row == nullptr) continue;
        for (Real column = 1; column <= c.last; column = column + 1)
            EXPECT_EQ(row[static_cast<std::size_t>(column)], cellValue(table, c.row, column)) << c.row << " " << column;
    }
}

}  // namespace
