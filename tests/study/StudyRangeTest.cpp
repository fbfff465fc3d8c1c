// Ranges of a study: the texts --range accepts, and a range keeping the
// study's numbers and values.
#include <gtest/gtest.h>

#include "companion/study/StudyRange.h"

using namespace vardelm;

namespace {

// Simulations are numbered from 1, so "0-5" is refused and a first of 0 is free to mark the
// refused texts.
TEST(StudyRange, TextsAccepted) {
    const struct {
        const char* text;
        std::size_t first, last;  // 0, 0: refused
    } cases[] = {{"1-250", 1, 250}, {"7", 7, 7},   {"3-3", 3, 3},   {"0-5", 0, 0}, {"5-3", 0, 0}, {"-5", 0, 0},
                 {"5-", 0, 0},      {"a-b", 0, 0}, {"1-2-3", 0, 0}, {"", 0, 0},    {" 1-2", 0, 0}};
    for (const auto& c : cases) {
        const auto range = parseSimulationRange(c.text);
        if (c.first == 0) {
            EXPECT_FALSE(range) << c.text;
        } else {
            // Stops the test here, as the next lines read through the optional.
            ASSERT_TRUE(range) << c.text;
            EXPECT_EQ(range->first, c.first);
            EXPECT_EQ(range->last, c.last);
        }
    }
}

TEST(StudyRange, APartKeepsTheStudysNumbersAndValues) {
    StudyInput input;
    input.species = 2;
    input.simulations = 4;
    input.values = {1, 2, 3, 4, 5, 6, 7, 8};
    // A range may end at the last simulation, 4, but not beyond it.
    EXPECT_EQ(rangeProblem({2, 4}, 4), "");
    EXPECT_EQ(rangeProblem({3, 5}, 4), "simulations 3 to 5 go beyond the 4 of the study");
    restrictToRange(input, {2, 3});
    EXPECT_EQ(input.firstSimulation, 2u);
    EXPECT_EQ(input.simulations, 2u);
    // Values lie simulation by simulation, two species each, so simulations 2 and 3 are the third
    // to sixth values.
    EXPECT_EQ(input.values, (SimulatedValues{3, 4, 5, 6}));
}

}  // namespace
