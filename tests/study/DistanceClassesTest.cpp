// Distance classes under the two rule sets, class by class against the
// rules as written (vardelm's: Lk <= d < Lk+1, the last limit included,
// nothing added, a distance within a billionth of a limit at it; the classic: single precision, the first limit raised
// by 0.001 per limit, the last excluded, limits that may fall), and the pairs sorted from a small matrix with counts
// and weight sums worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "companion/study/DistanceClasses.h"
#include "companion/study/LimitList.h"
#include "companion/study/StudyError.h"

using namespace vardelm;

namespace {

std::vector<std::size_t> classesOf(const ClassLimits& limits, const double d) {
    std::vector<std::size_t> found;
    forEachClassOf(limits, d, [&](std::size_t k) { found.push_back(k); });
    return found;
}

std::vector<Real> reals(const std::vector<double>& v) { return std::vector<Real>(v.begin(), v.end()); }

TEST(DistanceClasses, EachDistanceInTheClassesOfItsRules) {
    const ClassLimits own = ownClassLimits({0, 1, 2});
    const ClassLimits classic = classicClassLimits(reals({0, 1, 2}));
    const ClassLimits falling = classicClassLimits(reals({0, 50, 20, 60}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const ClassLimits* limits;
        double d;
        std::vector<std::size_t> classes;
    };
    const Case cases[] = {
        {&own, -0.1, {}},       {&own, 0, {0}},
        {&own, 0.5, {0}},       {&own, 1, {1}},
        {&own, 1 - 1e-8, {0}},  {&own, 1 - 1e-10, {1}},  // within a billionth of the limit: at it
        {&own, 2, {1}},                                  // the last limit is in the last class
        {&own, 2 + 1e-10, {1}}, {&own, 2 + 1e-8, {}},
        {&own, nan, {}},        {&classic, 0.002, {}},      // below the raised first limit
        {&classic, 0.5, {0}},   {&classic, 1 - 1e-9, {1}},  // 1 in single precision
        {&classic, 1.99, {1}},  {&classic, 2, {}},          // the last limit is excluded
        {&classic, 1e39, {}},   {&falling, 10, {0}},
        {&falling, 30, {0, 2}},  // in two classes, as in the classic files
        {&falling, 55, {2}},    {&falling, 60, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ruleSetName(c.limits->rules)) + " " + std::to_string(c.d));
        EXPECT_EQ(classesOf(*c.limits, c.d), c.classes);
    }
    EXPECT_FLOAT_EQ(static_cast<float>(classic.bounds[0]), 0.003f);
    EXPECT_FALSE(falling.rising);
}

TEST(DistanceClasses, OwnLimitsMustRise) {
    struct Case {
        std::vector<double> limits;
        const char* message;
    };
    const Case cases[] = {
        {{0, 1, 1}, "limit 3 (1) is not above limit 2 (1): limits must rise"},
        {{0, 50, 20, 60}, "limit 3 (20) is not above limit 2 (50): limits must rise"},
        {{3}, "at least two limits are needed for one class"},
    };
    for (const Case& c : cases) {
        try {
            ownClassLimits(c.limits);
            ADD_FAILURE() << c.message;
        } catch (const StudyError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
            EXPECT_EQ(error.input, StudyInputKind::limits);
        }
    }
}

TEST(DistanceClasses, LimitListsByTheRulesOfEachSet) {
    EXPECT_EQ(parseLimitList("0, 0.5 ,1e1", RuleSet::vardelm), (std::vector<double>{0, 0.5, 10}));
    EXPECT_EQ(parseLimitList("0,0.1", RuleSet::classic), (std::vector<double>{0, static_cast<double>(0.1f)}));
    for (const char* bad : {"0,,1", "0,x", "0,1.5.2", "0,inf", "0,0x10"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseLimitList(bad, RuleSet::vardelm), StudyError);
    }
    EXPECT_EQ(limitText(0.1, RuleSet::vardelm), "0.1");
    EXPECT_EQ(limitText(static_cast<double>(0.1f), RuleSet::classic), "0.1");
    EXPECT_EQ(limitText(static_cast<double>(0.1f), RuleSet::vardelm), "0.10000000149011612");
}

// Five species; the ten pair distances are 1 1 1 2 2 3 3 3 3 4.
const std::vector<double> kTied = {0, 1, 1, 1, 2, 1, 0, 2, 3, 3, 1, 2, 0, 3, 3, 1, 3, 3, 0, 4, 2, 3, 3, 4, 0};

TEST(DistanceClasses, PairsCountsAndWeightSumsByHand) {
    // [1.5, 2.5) holds (0,4) and (1,2): four species of one partner each,
    // S2 = 4 (2 * 1)^2 = 16. [2.5, 3.5) holds (1,3), (1,4), (2,3), (2,4): four
    // species of two partners, S2 = 4 (2 * 2)^2 = 64. [3.5, 3.8] holds none;
    // the three pairs at 1 lie below, the one at 4 above.
    const ClassSorting s = sortIntoClasses(kTied, 5, ownClassLimits({1.5, 2.5, 3.5, 3.8}));
    ASSERT_EQ(s.classes.size(), 3u);
    EXPECT_EQ(s.pairs, 10u);
    EXPECT_EQ(s.inNoClass, 4u);
    EXPECT_EQ(s.below, 3u);
    EXPECT_EQ(s.above, 1u);
    struct Expected {
        std::size_t pairs, species;
        double mean, s0, s1, s2;
    };
    const Expected expected[] = {{2, 4, 2, 4, 8, 16}, {4, 4, 3, 8, 16, 64}};
    for (std::size_t k = 0; k < 2; ++k) {
        const DistanceClass& c = s.classes[k];
        EXPECT_EQ(c.pairs, expected[k].pairs);
        EXPECT_EQ(c.speciesWithPartner, expected[k].species);
        EXPECT_EQ(c.meanDistance, expected[k].mean);
        EXPECT_EQ(c.s0, expected[k].s0);
        EXPECT_EQ(c.s1, expected[k].s1);
        EXPECT_EQ(c.s2, expected[k].s2);
    }
    EXPECT_EQ(s.classes[1].pairList.size(), 4u);
    EXPECT_EQ(s.classes[1].pairList[0].a, 1u);
    EXPECT_EQ(s.classes[1].pairList[0].b, 3u);
    EXPECT_EQ(s.classes[2].pairs, 0u);
    EXPECT_TRUE(std::isnan(s.classes[2].meanDistance));

    // From the shortest to the longest distance every pair is in a class.
    const ClassSorting all = sortIntoClasses(kTied, 5, ownClassLimits({1, 2, 4}));
    EXPECT_EQ(all.inNoClass, 0u);
    EXPECT_EQ(all.classes[1].pairs, 7u);
    // The classic rules leave the pair at the last limit out.
    const ClassSorting classic = sortIntoClasses(kTied, 5, classicClassLimits(reals({0, 2, 4})));
    EXPECT_EQ(classic.inNoClass, 1u);
    EXPECT_EQ(classic.above, 1u);
}

}  // namespace
