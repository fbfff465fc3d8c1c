// The summary's shares from permutation p-values beside the normal ones, on a
// fixture whose decisions differ between the two and are worked out by hand.
#include <gtest/gtest.h>

#include "companion/study/StudyCsv.h"
#include "companion/study/StudySummary.h"
#include "companion/study/SummaryReport.h"

namespace {

using namespace vardelm;

// Four simulations of two classes, E(I) = -0.25, every I above it. With alpha
// 0.05 and k = 2, Bonferroni's threshold and Holm's first are 0.025.
//   normal p:      (0.01, 0.30)  (0.02, 0.03)  (0.50, 0.60)   (0.90, 0.90)
//   permutation p: (0.04, 0.30)  (0.20, 0.50)  (0.001, 0.049) (0.90, 0.90)
// Normal: uncorrected class 1 in sims 1, 2, class 2 in sim 2; Holm the same
// (sim 2: 0.02 < 0.025, then 0.03 < 0.05); whole correlograms 1 and 2.
// Permutation: uncorrected class 1 in sims 1, 3, class 2 in sim 3; Holm only
// sim 3 (0.001 < 0.025, then 0.049 < 0.05; sim 1's 0.04 is above 0.025); whole
// correlogram 3 alone.
std::vector<StudyRow> fixtureRows(bool withPermutations) {
    const double normal[4][2] = {{0.01, 0.30}, {0.02, 0.03}, {0.50, 0.60}, {0.90, 0.90}};
    const double permuted[4][2] = {{0.04, 0.30}, {0.20, 0.50}, {0.001, 0.049}, {0.90, 0.90}};
    std::vector<StudyRow> rows;
    for (std::size_t s = 0; s < 4; ++s)
        for (std::size_t c = 0; c < 2; ++c) {
            StudyRow row;
            row.simulation = s + 1;
            row.classNumber = c + 1;
            row.moran.i = 0.1;
            row.moran.z = 1.0;
            row.moran.expected = -0.25;
            row.moran.p = normal[s][c];
            if (withPermutations) row.permutationP = permuted[s][c];
            rows.push_back(row);
        }
    return rows;
}

TEST(PermutationSummary, SharesBesideTheNormalOnes) {
    const StudySummary s = summariseStudy(correlogramsOf(fixtureRows(true)), 0.05);
    ASSERT_TRUE(s.permutation);
    const struct {
        const Significance& significance;
        std::size_t uncorrected[2], holm[2], whole;
    } cases[] = {{s.normal, {2, 1}, {2, 1}, 2}, {*s.permutation, {2, 1}, {1, 1}, 1}};
    for (const auto& c : cases) {
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(c.significance.uncorrected[k].tested, 4u);
            EXPECT_EQ(c.significance.uncorrected[k].positive, c.uncorrected[k]);
            EXPECT_EQ(c.significance.holm[k].positive, c.holm[k]);
            EXPECT_EQ(c.significance.uncorrected[k].negative + c.significance.holm[k].negative, 0u);
        }
        EXPECT_EQ(c.significance.correlogramsTested, 4u);
        EXPECT_EQ(c.significance.correlogramsSignificant, c.whole);
    }

    const std::string text = summaryText(s);
    EXPECT_LT(text.find("(two-sided normal p;"), text.find("(two-sided permutation p;"));
    EXPECT_NE(text.find("(two-sided permutation p;"), std::string::npos);
    EXPECT_NE(text.find("Holm decides the same): 1 of 4 = 0.2500"), std::string::npos) << text;
    const std::string csv = summaryCsv(s);
    EXPECT_NE(csv.find(",permutation_tested,permutation_share_significant,"), std::string::npos);
    EXPECT_NE(csv.find("\n1,"), std::string::npos);
    EXPECT_NE(csv.find(",4,0.5,0.5,0,0.25,0.25,0\n"), std::string::npos) << csv;  // class 1, permutation
    EXPECT_NE(csv.find(",4,0.25,,,0.25,,\n"), std::string::npos) << csv;          // whole correlograms
}

TEST(PermutationSummary, NoPermutationSharesWithoutPermutationPValues) {
    const StudySummary s = summariseStudy(correlogramsOf(fixtureRows(false)), 0.05);
    EXPECT_FALSE(s.permutation);
    EXPECT_EQ(summaryText(s).find("permutation"), std::string::npos);
    EXPECT_EQ(summaryCsv(s).find("permutation"), std::string::npos);
}

}  // namespace
