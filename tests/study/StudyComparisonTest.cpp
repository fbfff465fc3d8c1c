// Several studies side by side: the Wilson interval against R's
// prop.test(x, n, correct = FALSE), the shares of each adjustment on a
// fixture worked by hand, studies that cannot be compared, and the table
// and text plot that show them.
#include <gtest/gtest.h>

#include "companion/study/CorrelogramPicture.h"
#include "companion/study/StudyComparison.h"
#include "companion/study/StudyError.h"
#include "companion/study/SummaryReport.h"
#include "companion/study/WilsonInterval.h"

namespace {

using namespace vardelm;

// The cases take in both ends, 0 of 10 and 10 of 10, where one bound is exactly 0 or 1, as well as
// small and large n.
TEST(WilsonInterval, AgreesWithRsPropTestWithoutContinuityCorrection) {
    const struct {
        std::size_t x, n;
        double low, high;  // prop.test(x, n, correct = FALSE)$conf.int
    } cases[] = {
        {0, 10, 0, 0.277532799862889},
        {1, 10, 0.0178762130950729, 0.404150026795238},
        {5, 10, 0.236593090512564, 0.763406909487436},
        {10, 10, 0.722467200137111, 1},
        {25, 500, 0.0340937452438494, 0.0727681611715476},
        {341, 500, 0.639925001248417, 0.721299738823578},
        {3, 7, 0.15821985525147, 0.749541635472343},
    };
    for (const auto& c : cases) {
        // The tolerance of 1e-13 leaves room for rounding only: the reference values are given to
        // about 15 digits.
        const ProportionInterval i = wilsonInterval(c.x, c.n);
        EXPECT_NEAR(i.low, c.low, 1e-13) << c.x << " of " << c.n;
        EXPECT_NEAR(i.high, c.high, 1e-13) << c.x << " of " << c.n;
    }
    // With no trials there is no share to estimate, so the interval has to be the whole range from
    // 0 to 1 rather than the result of a division by zero.
    const ProportionInterval none = wilsonInterval(0, 0);
    EXPECT_EQ(none.low, 0);
    EXPECT_EQ(none.high, 1);
}

// Three classes of four simulations; class 2 is empty in simulation 4, so
// k = 2 there. Normal p-values: Bonferroni's thresholds are 0.05/3 (0.05/2
// in simulation 4), Holm's 0.05/3, 0.025, 0.05.
StudyRow row(std::size_t s, std::size_t c, std::optional<double> i, std::optional<double> p,
             std::optional<double> permuted, double lower, double upper) {
    StudyRow r;
    r.simulation = s;
    r.classNumber = c;
    r.lower = lower;
    r.upper = upper;
    r.pairs = 4;
    // An empty class has no mean distance. Otherwise it lies 0.25 above the middle of the class,
    // so that a mix-up with the midpoint shows: class 1, from 0 to 1, gets 0.75, the figure the
    // table test expects.
    if (i) r.meanDistance = (lower + upper) / 2 + 0.25;
    r.moran.i = i;
    // z is simply ten times I, so it has the sign of I; p is given by the caller and not derived
    // from z.
    r.moran.z = i ? std::optional<double>(*i * 10) : std::nullopt;
    r.moran.p = p;
    r.permutationP = permuted;
    r.moran.expected = -0.25;
    return r;
}

// The limit `secondUpper` is shared by class 2 as its upper bound and class 3 as its lower one, so
// the classes stay adjacent when it moves: 2.5 gives 0 to 1, 1 to 2.5 and 2.5 to 3. Without
// `permutations` the rows are the same but for their missing permutation p-values.
std::vector<StudyRow> fixtureRows(bool permutations, double secondUpper = 2) {
    using P = std::optional<double>;
    const P none;
    const struct {
        // Here q is the permutation p-value. It often falls on the other side of a threshold than
        // p, so a test that reads the wrong source gets other counts.
        P i, p, q;
    } cells[4][3] = {
        {{0.5, 0.01, 0.02}, {0.2, 0.02, 0.01}, {-0.6, 0.04, 0.04}},
        {{-0.1, 0.03, 0.3}, {0.3, 0.02, 0.5}, {-0.3, 0.5, 0.5}},
        {{0.3, 0.001, 0.001}, {-0.5, 0.04, 0.01}, {0.1, 0.03, 0.2}},
        {{0.1, 0.2, 0.2}, {none, none, none}, {-0.7, 0.02, 0.02}},
    };
    std::vector<StudyRow> rows;
    for (std::size_t s = 0; s < 4; ++s)
        for (std::size_t c = 0; c < 3; ++c) {
            const double lower = static_cast<double>(c), upper = c == 1 ? secondUpper : static_cast<double>(c + 1);
            rows.push_back(row(s + 1, c + 1, cells[s][c].i, cells[s][c].p, permutations ? cells[s][c].q : std::nullopt,
                               c == 2 ? secondUpper : lower, upper));
        }
    return rows;
}

// Takes the same path as real rows, grouped into correlograms and then summarised at alpha 0.05,
// the level that all expected counts below rest on.
StudySummary fixture(bool permutations, double secondUpper = 2) {
    return summariseStudy(correlogramsOf(fixtureRows(permutations, secondUpper)), 0.05);
}

TEST(StudyComparison, SharesOfEachTestAndAdjustment) {
    const StudySummary s = fixture(true);
    // Holm on the normal p-values, for example: simulation 1 keeps all three classes (0.01, 0.02,
    // 0.04), simulation 2 none since 0.02 is not below 0.05/3, simulation 3 only class 1 since
    // 0.03 is not below 0.025, simulation 4 only class 3. That makes 2, 1 and 2. Class 2 is tested
    // 3 times because it is empty in simulation 4.
    const struct {
        TestChoice choice;
        std::size_t significant[3];
        std::size_t tested[3];
    } cases[] = {
        {{PSource::normal, Adjustment::none}, {3, 3, 3}, {4, 3, 4}},
        {{PSource::normal, Adjustment::bonferroni}, {2, 0, 1}, {4, 3, 4}},
        {{PSource::normal, Adjustment::holm}, {2, 1, 2}, {4, 3, 4}},
        {{PSource::permutation, Adjustment::none}, {2, 2, 2}, {4, 3, 4}},
        // Simulation 1: 0.01 < 0.05/3 only; 3: 0.001 and 0.01 < 0.025; 4: 0.02 < 0.025.
        {{PSource::permutation, Adjustment::bonferroni}, {1, 2, 1}, {4, 3, 4}},
    };
    for (const auto& c : cases) {
        const std::vector<ShareSignificant> shares = classShares(s, c.choice);
        // An assertion that stops the test, since the loop below indexes three shares.
        ASSERT_EQ(shares.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(testDescription(c.choice, "0.05") + ", class " + std::to_string(k + 1));
            EXPECT_EQ(shares[k].significant, c.significant[k]);
            EXPECT_EQ(shares[k].tested, c.tested[k]);
            // Compared exactly, not within a tolerance: the interval has to be the one that
            // wilsonInterval gives for the same counts.
            const ProportionInterval i = wilsonInterval(c.significant[k], c.tested[k]);
            EXPECT_EQ(shares[k].interval.low, i.low);
            EXPECT_EQ(shares[k].interval.high, i.high);
        }
    }
    // Simulations 1, 3 and 4 have a p-value below their Bonferroni threshold in either source.
    // Simulation 2 has none: its smallest are 0.3 by permutation and 0.02 by the normal test,
    // against 0.05/3. Unadjusted, its normal p-values would count and make 4.
    EXPECT_EQ(correlogramShare(s, PSource::permutation).significant, 3u);
    EXPECT_EQ(correlogramShare(s, PSource::normal).significant, 3u);
}

TEST(StudyComparison, StudiesThatCannotBeComparedAreRefused) {
    const std::vector<NamedStudy> good = {{"BM", fixture(true)}, {"null", fixture(true)}};
    EXPECT_NO_THROW(checkSameClasses(good));
    // Permutation p-values are the default as long as every study holds them.
    EXPECT_EQ(defaultPSource(good), PSource::permutation);
    // Each altered summary departs from the fixture in one respect, so that the refusal can only
    // come from that one.
    StudySummary greater = fixture(true);
    greater.alternative = Alternative::greater;
    StudySummary fewer = fixture(true);
    fewer.classes.pop_back();
    // A limit of 2.5 changes class 2 and also the lower bound of class 3; the message names the
    // first class that differs.
    const struct {
        StudySummary other;
        const char* message;
    } cases[] = {
        {fixture(true, 2.5), "studies BM and OU cannot be compared: class 2 has bounds 1 to 2 in BM, 1 to 2.5 in OU"},
        {greater, "studies BM and OU cannot be compared: alternative two-sided in BM, greater in OU"},
        {fewer, "studies BM and OU cannot be compared: 3 classes in BM, 2 in OU"},
    };
    // The messages are compared in full, which EXPECT_THROW could not do, so reaching the line
    // after the call has to be reported as a failure by hand.
    for (const auto& c : cases) {
        try {
            checkSameClasses({{"BM", fixture(true)}, {"OU", c.other}});
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const StudyError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // One study without permutation p-values is enough to turn the default to the normal ones,
    // while asking for permutation p-values outright is refused with the name of the study that
    // lacks them.
    const std::vector<NamedStudy> mixed = {{"BM", fixture(true)}, {"null", fixture(false)}};
    EXPECT_EQ(defaultPSource(mixed), PSource::normal);
    try {
        checkTestAvailable(mixed, PSource::permutation);
        ADD_FAILURE() << "accepted a study without permutation p-values";
    } catch (const StudyError& error) {
        EXPECT_NE(std::string(error.what()).find("study null holds no permutation p-values"), std::string::npos);
    }
}

TEST(StudyComparison, NamedRowsToOneSummaryOfSeveralStudies) {
    // The step from rows to summaries, the comparison check and the choice of p-values are tested
    // here through one call.
    const StudiesSummary both = summariseStudies({{"BM", fixtureRows(true)}, {"null", fixtureRows(true)}}, 0.05);
    ASSERT_EQ(both.studies.size(), 2u);
    EXPECT_EQ(both.studies[1].name, "null");
    EXPECT_EQ(both.choice.p, PSource::permutation);
    EXPECT_EQ(summariseStudies({{"BM", fixtureRows(true)}, {"plain", fixtureRows(false)}}, 0.05).choice.p,
              PSource::normal);
    // Repeats the row of simulation 1, class 1, as if two overlapping tables had been merged.
    std::vector<StudyRow> twice = fixtureRows(true);
    twice.push_back(twice.front());
    const struct {
        std::vector<NamedRows> studies;
        // Left empty, the choice of p-values is up to summariseStudies; only the last case asks
        // for one that a study cannot give.
        std::optional<PSource> p;
        const char* message;
    } refusals[] = {
        {{{"BM", fixtureRows(true)}, {"OU", twice}},
         std::nullopt,
         "study OU: simulation 1, class 1 appears more than once"},
        {{{"BM", fixtureRows(true)}, {"OU", {}}}, std::nullopt, "study OU holds no simulation"},
        {{{"BM", fixtureRows(true)}, {"OU", fixtureRows(true, 2.5)}},
         std::nullopt,
         "studies BM and OU cannot be compared: class 2 has bounds 1 to 2 in BM, 1 to 2.5 in OU"},
        {{{"BM", fixtureRows(true)}, {"plain", fixtureRows(false)}},
         PSource::permutation,
         "study plain holds no permutation p-values"},
    };
    for (const auto& c : refusals) {
        try {
            summariseStudies(c.studies, 0.05, c.p);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const StudyError& error) {
            // Only a part of the message has to match, and the whole of it is printed when it does
            // not.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// Splits at every comma and knows nothing of quotes, so a quoted name with a comma has to be
// replaced before the call. Empty cells are kept: "a,,b" gives three cells.
std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(',', start);
        // In the last cell `end` is npos and the length far too large; substr cuts it to the rest
        // of the line.
        cells.push_back(line.substr(start, end - start));
        if (end == std::string::npos) return cells;
        start = end + 1;
    }
}

TEST(StudyComparison, TableNamesTheStudyAndTheTest) {
    // The second name holds a comma to force quoting. That study has no permutation p-values,
    // which does not matter since the choice below is the normal test.
    const std::vector<NamedStudy> studies = {{"BM", fixture(true)}, {"no, signal", fixture(false)}};
    const TestChoice choice{PSource::normal, Adjustment::bonferroni};
    const std::string csv = studiesCsv(studies, choice);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < csv.size();) {
        const std::size_t end = csv.find('\n', start);
        lines.push_back(csv.substr(start, end - start));
        start = end + 1;
    }
    // A header, then for each of the two studies three class rows and one row for all classes.
    ASSERT_EQ(lines.size(), 1u + 2 * 4);
    const std::vector<std::string> header = cellsOf(lines[0]);
    EXPECT_EQ(header[0], "study");
    const std::vector<std::string> tail = {"mean_distance",    "p",          "adjust",         "test_tested",
                                           "test_significant", "test_share", "test_share_low", "test_share_high"};
    // Has to come first: the next line steps back from the end of the header by the length of the
    // tail.
    ASSERT_GT(header.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), header.end() - static_cast<long>(tail.size())));
    // Every row has the header's cells; a quoted name holds its comma.
    for (std::size_t k = 1; k < lines.size(); ++k) {
        // The quoted name takes 12 characters, so substr(12) starts at the comma after it and "x"
        // stands in for the name as one plain cell.
        const std::string line = lines[k].rfind("\"no, signal\",", 0) == 0 ? "x" + lines[k].substr(12) : lines[k];
        EXPECT_EQ(cellsOf(line).size(), header.size()) << lines[k];
    }
    EXPECT_EQ(lines[1].substr(0, 5), "BM,1,");
    EXPECT_EQ(lines[5].substr(0, 17), "\"no, signal\",1,0,");
    // Class 1 by Bonferroni: 2 of 4, Wilson 0.150039 to 0.849961; its pairs lie at 0.75 on average.
    const std::vector<std::string> first = cellsOf(lines[1]);
    // Cells are counted from the end, in the order of `tail`, so that columns added further left
    // do not shift them.
    const std::size_t n = first.size();
    EXPECT_EQ(first[n - 8], "0.75");
    EXPECT_EQ(first[n - 7], "normal");
    EXPECT_EQ(first[n - 6], "bonferroni");
    EXPECT_EQ(first[n - 5], "4");
    EXPECT_EQ(first[n - 4], "2");
    EXPECT_EQ(first[n - 3], "0.5");
    EXPECT_NEAR(std::stod(first[n - 2]), 0.15003898915215, 1e-13);  // prop.test(2, 4, correct = FALSE)
    EXPECT_NEAR(std::stod(first[n - 1]), 0.84996101084785, 1e-13);
    EXPECT_EQ(cellsOf(lines[4])[1], "all");
    const std::string text = studiesText(studies, choice);
    EXPECT_NE(text.find("Share of simulations significant by normal p < 0.05, Bonferroni-adjusted across the "
                        "classes (two-sided)"),
              std::string::npos)
        << text;
    // The text shows the name as it is, without the quotes of the table.
    EXPECT_NE(text.find("== Study no, signal =="), std::string::npos);
}

// Lines of a text from the one starting with `start`, up to `count` lines.
std::vector<std::string> linesFrom(const std::string& text, const std::string& start, std::size_t count) {
    std::vector<std::string> lines;
    // Gives no lines at all when `start` is not found, which makes the checks for expected labels
    // fail.
    std::size_t at = text.find(start);
    while (at != std::string::npos && at < text.size() && lines.size() < count) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? end : end + 1;
    }
    return lines;
}

TEST(TextPlot, NarrowClassesOnRowsOfTheirOwnAndEmptyClassesAsDash) {
    // Classes at distances 1, 1.05, 1.1 and 9: the first three share a few
    // columns; class 2 has no values in one study.
    std::vector<NamedStudy> studies;
    for (const char* name : {"BM", "null"}) {
        std::vector<StudyRow> rows;
        // The classes adjoin, but the third, from 1.1 to 8, has its mean at its lower end, so
        // three labels crowd together at the left of an axis that reaches to 9.
        const double lower[] = {1, 1.05, 1.1, 8}, upper[] = {1.05, 1.1, 8, 10}, mean[] = {1, 1.05, 1.1, 9};
        for (std::size_t s = 1; s <= 2; ++s)
            for (std::size_t c = 0; c < 4; ++c) {
                // Made a std::string because comparing two character pointers would compare
                // addresses, not names.
                const bool empty = c == 1 && std::string(name) == "null";
                StudyRow r = row(s, c + 1, empty ? std::nullopt : std::optional<double>(0.1 * static_cast<double>(c)),
                                 empty ? std::nullopt : std::optional<double>(s == 1 ? 0.01 : 0.5), std::nullopt,
                                 lower[c], upper[c]);
                // Replaces the mean that row() derives from the bounds, which would be 1.275 for
                // class 1. The empty class has to stay without one.
                if (!empty) r.meanDistance = mean[c];
                rows.push_back(r);
            }
        studies.push_back({name, summariseStudy(correlogramsOf(rows), 0.05)});
    }
    const std::string plot = correlogramText(studies, {PSource::normal, Adjustment::none});
    EXPECT_NE(plot.find("o BM x null"), std::string::npos) << plot;
    // Each label stands alone: "1", "2" and "3" never run together, "50"
    // (one of two significant) never meets another share.
    const std::vector<std::string> classRows = linesFrom(plot, "   class", 3);
    // Cuts off the row's heading at the left. The newline keeps the end of one row from reading as
    // joined to the start of the next.
    std::string all;
    for (const std::string& r : classRows) all += r.substr(10) + "\n";
    // A single space between two labels counts as run together too, so neighbours on one row need
    // a wider gap.
    for (const char* merged : {"12", "23", "13", "1 2", "2 3"}) EXPECT_EQ(all.find(merged), std::string::npos) << plot;
    for (const char* label : {" 1 ", " 2 ", " 3 ", " 4"}) EXPECT_NE(all.find(label), std::string::npos) << plot;
    const std::vector<std::string> nullRows = linesFrom(plot, "null % sig.", 3);
    std::string shares;
    for (const std::string& r : nullRows) shares += r + "\n";
    EXPECT_NE(shares.find(" - "), std::string::npos) << plot;  // class 2 of null is empty
    EXPECT_EQ(shares.find("5050"), std::string::npos) << plot;
    EXPECT_EQ(shares.find("50 50"), std::string::npos) << plot;
}

}  // namespace
