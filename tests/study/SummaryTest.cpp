// The study summary on a small fixture whose figures are worked out by hand
// (quantiles by R's type 7), and the multiple-test rules on their edges.
#include <gtest/gtest.h>

#include "companion/study/MultipleTestCorrections.h"
#include "companion/study/StudyError.h"
#include "companion/study/StudySummary.h"

namespace {

using namespace vardelm;

struct Cell {
    std::optional<double> i, z, p;
};

// Four simulations of three classes, E(I) = -0.25 (N = 5). Simulation 4 has
// an empty class 2. With alpha 0.05 and k = 3 the Holm thresholds are
// 0.05/3, 0.025, 0.05.
std::vector<StudyRow> fixtureRows() {
    const Cell cells[4][3] = {
        {{0.5, 2.5, 0.01}, {0.2, 2.3, 0.02}, {-0.6, -2.0, 0.04}},                           // Holm keeps all three
        {{-0.1, 2.1, 0.03}, {0.3, 2.3, 0.02}, {-0.3, -0.6, 0.5}},                           // Holm rejects none
        {{0.3, 3.2, 0.001}, {-0.5, -2.05, 0.04}, {0.1, 2.1, 0.03}},                         // Holm stops after one
        {{0.1, 1.2, 0.2}, {std::nullopt, std::nullopt, std::nullopt}, {-0.7, -2.3, 0.02}},  // k = 2 here
    };
    std::vector<StudyRow> rows;
    for (std::size_t s = 4; s-- > 0;)  // out of order, as shards may come
        for (std::size_t c = 0; c < 3; ++c) {
            StudyRow row;
            row.simulation = s + 1;
            row.classNumber = c + 1;
            row.moran.i = cells[s][c].i;
            row.moran.z = cells[s][c].z;
            row.moran.p = cells[s][c].p;
            row.moran.expected = -0.25;
            rows.push_back(row);
        }
    return rows;
}

TEST(Summary, FixtureWorkedByHand) {
    const StudySummary s = summariseStudy(correlogramsOf(fixtureRows()), 0.05);
    ASSERT_EQ(s.correlograms, 4u);
    ASSERT_EQ(s.classes.size(), 3u);
    // Class 1, I sorted -0.1 0.1 0.3 0.5: mean 0.2, SD sqrt(0.2 / 3);
    // h = 3p: 2.5 % at h 0.075 -> -0.085, 50 % at 1.5 -> 0.2, 97.5 % at 2.925 -> 0.485.
    const Spread& i1 = s.classes[0].i;
    EXPECT_EQ(i1.count, 4u);
    EXPECT_NEAR(i1.mean, 0.2, 1e-15);
    EXPECT_NEAR(i1.sd, 0.2581988897471611, 1e-15);
    EXPECT_NEAR(i1.q025, -0.085, 1e-15);
    EXPECT_NEAR(i1.q50, 0.2, 1e-15);
    EXPECT_NEAR(i1.q975, 0.485, 1e-15);
    EXPECT_EQ(s.classes[1].i.count, 3u);  // the empty class has no value

    struct Expected {
        std::size_t tested, positive, negative, holmPositive, holmNegative;
    };
    const Expected expected[3] = {{4, 3, 0, 2, 0}, {3, 2, 1, 1, 0}, {4, 1, 2, 0, 2}};
    for (std::size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c + 1);
        EXPECT_EQ(s.normal.uncorrected[c].tested, expected[c].tested);
        EXPECT_EQ(s.normal.uncorrected[c].positive, expected[c].positive);
        EXPECT_EQ(s.normal.uncorrected[c].negative, expected[c].negative);
        EXPECT_EQ(s.normal.holm[c].positive, expected[c].holmPositive);
        EXPECT_EQ(s.normal.holm[c].negative, expected[c].holmNegative);
    }
    // Bonferroni: 0.01 < 0.05/3 yes; 0.02 no; 0.001 yes; 0.02 < 0.05/2 yes.
    EXPECT_EQ(s.normal.correlogramsTested, 4u);
    EXPECT_EQ(s.normal.correlogramsSignificant, 3u);

    ASSERT_EQ(s.patterns.size(), 3u);
    EXPECT_EQ(s.patterns[0].pattern, "++-");
    EXPECT_EQ(s.patterns[0].count, 2u);
    EXPECT_EQ(s.patterns[1].pattern, "+-+");
    EXPECT_EQ(s.patterns[2].pattern, "+.-");
}

TEST(Summary, MergedTablesMustNotOverlapAndMustAgreeOnClasses) {
    std::vector<StudyRow> rows = fixtureRows();
    rows.push_back(rows.front());
    EXPECT_THROW(correlogramsOf(rows), StudyError);
    rows = fixtureRows();
    rows.pop_back();
    EXPECT_THROW(correlogramsOf(rows), StudyError);
    // Rows of other tests or other classes: another alternative, another rule set.
    rows = fixtureRows();
    rows.back().alternative = Alternative::greater;
    EXPECT_THROW(correlogramsOf(rows), StudyError);
    rows = fixtureRows();
    rows.front().rules = RuleSet::classic;
    EXPECT_THROW(correlogramsOf(rows), StudyError);
}

TEST(SummaryMultipleTests, HolmAndBonferroniOnTheirEdges) {
    struct Case {
        std::vector<std::optional<double>> p;
        std::vector<bool> holm;
        bool bonferroni;
    };
    const double a = 0.05;
    const Case cases[] = {
        {{0.04, 0.01, 0.03}, {false, true, false}, true},  // 0.01 < a/3, then 0.03 >= a/2
        {{0.02, 0.01, 0.04}, {true, true, true}, true},
        {{a / 2, 0.5}, {false, false}, false},        // strict: p equal to a/k is kept
        {{std::nullopt, 0.02}, {false, true}, true},  // one test: k = 1
        {{std::nullopt, std::nullopt}, {false, false}, false},
        {{0.01, 0.01, 0.9}, {true, true, false}, true},  // ties
    };
    for (const Case& c : cases) {
        EXPECT_EQ(holmRejections(c.p, a), c.holm);
        EXPECT_EQ(bonferroniSignificant(c.p, a), c.bonferroni);
    }
}

}  // namespace
