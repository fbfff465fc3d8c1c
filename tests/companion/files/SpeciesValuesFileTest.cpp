// The CSV of simulated values with a header row of species names: values
// reach their species by name, and a file that cannot be used says where.
#include <gtest/gtest.h>

#include "companion/files/SpeciesValuesFile.h"

using namespace vardelm;

namespace {

TEST(SpeciesValuesFile, ValuesFollowTheirNamesIntoTheSpeciesOrder) {
    // Quoted names, a doubled quote, blanks around values, CR LF and a final line end.
    const std::string text = "\"B\",A,\"C \"\"x\"\"\"\r\n2, 1 ,3\r\n-5e-1,+4,6.25\r\n";
    const SpeciesValues data = parseSpeciesValues(text, "v.csv");
    EXPECT_EQ(data.species, (std::vector<std::string>{"B", "A", "C \"x\""}));
    EXPECT_EQ(data.simulations, 2u);
    EXPECT_EQ(valuesInSpeciesOrder(data, {"A", "B", "C \"x\""}, "the tree", "v.csv"),
              (std::vector<double>{1, 2, 3, 4, -0.5, 6.25}));
}

TEST(SpeciesValuesFile, RefusalsSayWhere) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "v.csv: is empty"},
        {"A,,C\n1,2,3\n", "v.csv:1: column 2 of the header has no species name"},
        {"A,B,A\n1,2,3\n", "v.csv's header names species \"A\" twice"},
        {"A,B\n1,2\n3\n", "v.csv:3: holds 1 value, the header names 2 species"},
        {"A,B\n1,2\n\n3,4\n", "v.csv:3: holds 1 value,"},
        {"A,B\n1,2,3\n", "v.csv:2: holds 3 values, the header names 2 species"},
        {"A,B\n1,NA\n", "v.csv:2: the value of species \"B\", \"NA\", is no number"},
        {"A,B\n1,2x\n", "\"2x\", is no number"},
        {"A,B\n1,inf\n", "is no number"},
        {"A,\"B\n1,2\n", "v.csv:1: a quote is not closed"},
    };
    for (const auto& c : cases) {
        try {
            parseSpeciesValues(c.text, "v.csv");
            ADD_FAILURE() << c.text;
        } catch (const SpeciesValuesError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    const SpeciesValues data = parseSpeciesValues("A,B,D\n1,2,3\n", "v.csv");
    try {
        valuesInSpeciesOrder(data, {"A", "B", "C"}, "the tree", "v.csv");
        ADD_FAILURE();
    } catch (const SpeciesValuesError& error) {
        EXPECT_STREQ(error.what(),
                     "v.csv's header lacks the tree's species \"C\"; v.csv's header names \"D\", not in the tree");
    }
}

TEST(SpeciesValuesFile, HeaderToldFromValues) {
    const struct {
        const char* text;
        bool header;
    } cases[] = {{"A,B\n1,2\n", true},
                 {"\"1\",B\n", true},
                 {"  Homo sapiens,B", true},
                 {"1.5 2 3\n4 5 6\n", false},
                 {"-2,3\n", false},
                 {"\n1 2\n", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(startsWithSpeciesHeader(c.text), c.header) << c.text;
}

}  // namespace
