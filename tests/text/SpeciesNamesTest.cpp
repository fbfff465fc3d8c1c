// Species matched by name: each species finds its own column whatever the
// order, an underscore stands for a blank, and names that do not pair off are
// refused with the species named.
#include <gtest/gtest.h>

#include "companion/files/SpeciesNames.h"

using namespace vardelm;

namespace {

TEST(SpeciesNames, EachSpeciesFindsItsNameWhereverItStands) {
    const std::vector<std::string> species = {"Homo sapiens", "Pan", "Gorilla"};
    EXPECT_EQ(matchSpecies(species, {"Gorilla", "Homo_sapiens", "Pan"}, "the tree", "the header"),
              (std::vector<std::size_t>{1, 2, 0}));
}

TEST(SpeciesNames, RefusalsNameTheSpecies) {
    const std::vector<std::string> species = {"A", "B", "C"};
    const struct {
        std::vector<std::string> given;
        const char* message;
    } cases[] = {
        {{"A", "B"}, "the header lacks the tree's species \"C\""},
        {{"A", "B", "C", "D"}, "the header names \"D\", not in the tree"},
        {{"A", "B", "X"}, "the header lacks the tree's species \"C\"; the header names \"X\", not in the tree"},
        {{"A", "B", "C", "A"}, "the header names species \"A\" twice (at 1 and 4)"},
        {{"A", "B", "C", "B_"}, "not in the tree"},
        {{"A b", "A_b"}, "names species \"A_b\" twice"},
    };
    for (const auto& c : cases) {
        try {
            matchSpecies(species, c.given, "the tree", "the header");
            ADD_FAILURE() << c.message;
        } catch (const SpeciesNameError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(SpeciesNames, LongListsAreCounted) {
    try {
        matchSpecies({"A"}, {"A", "b1", "b2", "b3", "b4", "b5", "b6", "b7"}, "the tree", "the header");
        ADD_FAILURE();
    } catch (const SpeciesNameError& error) {
        EXPECT_STREQ(error.what(),
                     "the header names \"b1\", \"b2\", \"b3\", \"b4\", \"b5\" and 2 more, not in the tree");
    }
}

}  // namespace
