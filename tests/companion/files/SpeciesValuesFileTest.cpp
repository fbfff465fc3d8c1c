// The tables of simulated values that name their species: values reach
// their species by name in the forms R writes them (write.csv, write.table,
// species in rows or in columns) and in plain CSV, and a table that cannot
// be used says where.
#include <gtest/gtest.h>

#include "companion/files/SpeciesValuesFile.h"

using namespace vardelm;

namespace {

const std::vector<std::string> kSpecies = {"Aa bb", "B", "C"};

// Every table below holds the same two simulations: Aa bb, B, C = 1, 2, 3 and 4, 5, 6.
const std::vector<double> kValues = {1, 2, 3, 4, 5, 6};

SpeciesValues readTable(const std::string& text, const SpeciesLayout layout) {
    SpeciesValues data = parseSpeciesValues(text, "v.csv", layout, kSpecies);
    data.values = valuesInSpeciesOrder(data, kSpecies, "the tree");
    return data;
}

TEST(SpeciesValuesFile, TheFormsOfOneTableGiveTheSameValues) {
    const struct {
        const char* form;
        std::string text;
        SpeciesLayout layout;
    } cases[] = {
        {"species in columns", "B,Aa_bb,C\n2,1,3\n5,4,6\n", SpeciesLayout::fromFile},
        {"write.csv, species in columns", "\"\",\"Aa bb\",\"B\",\"C\"\n\"1\",1,2,3\n\"2\",4,5,6\n",
         SpeciesLayout::fromFile},
        {"write.csv, species in rows", "\"\",\"V1\",\"V2\"\n\"Aa bb\",1,4\n\"B\",2,5\n\"C\",3,6\n",
         SpeciesLayout::fromFile},
        {"write.table, species in rows", "\"V1\" \"V2\"\n\"Aa bb\" 1 4\n\"B\" 2 5\n\"C\" 3 6\n",
         SpeciesLayout::fromFile},
        {"write.table, species in columns", "\"Aa bb\" \"B\" \"C\"\n\"1\" 1 2 3\n\"2\" 4 5 6\n",
         SpeciesLayout::fromFile},
        {"tabs, unquoted, rows in another order", "V1\tV2\nC\t3\t6\nAa bb\t1\t4\nB\t2\t5\n", SpeciesLayout::fromFile},
        {"semicolons", "Aa bb;B;C\n1;2;3\n4;5;6\n", SpeciesLayout::fromFile},
        {"blanks around fields", " Aa bb , \"B\" ,  C \n 1 , 2 , 3\n4,5 ,6\n", SpeciesLayout::fromFile},
        {"byte order mark, CR LF",
         "\xEF\xBB\xBF"
         "Aa bb,B,C\r\n1,2,3\r\n4,5,6\r\n",
         SpeciesLayout::fromFile},
        {"species in rows, no header", "Aa bb,1,4\nB,2,5\nC,3,6\n", SpeciesLayout::fromFile},
        {"a named first column of species", "species,s1,s2\nAa bb,1,4\nB,2,5\nC,3,6\n", SpeciesLayout::fromFile},
        {"a named first column of simulations", "sim,Aa bb,B,C\ns1,1,2,3\ns2,4,5,6\n", SpeciesLayout::fromFile},
        {"rows when told", "\"\",\"V1\",\"V2\"\n\"Aa bb\",1,4\n\"B\",2,5\n\"C\",3,6\n", SpeciesLayout::rows},
        {"columns when told", "\"\",\"Aa bb\",\"B\",\"C\"\n\"1\",1,2,3\n\"2\",4,5,6\n", SpeciesLayout::columns},
        {"quotes inside quotes, empty lines at the end", "\"Aa bb\",\"B\",C\n1,2,3\n4,5,6\n\n\r\n",
         SpeciesLayout::fromFile},
    };
    for (const auto& c : cases) {
        try {
            const SpeciesValues data = readTable(c.text, c.layout);
            EXPECT_EQ(data.simulations, 2u) << c.form;
            EXPECT_EQ(data.values, kValues) << c.form;
        } catch (const SpeciesValuesError& error) {
            ADD_FAILURE() << c.form << ": " << error.what();
        }
    }
}

TEST(SpeciesValuesFile, RefusalsSayWhere) {
    const struct {
        std::string text;
        const char* message;
        SpeciesLayout layout = SpeciesLayout::fromFile;
    } cases[] = {
        {"", "v.csv: is empty"},
        {"Aa bb,B,C\n", "v.csv: holds no simulation, only the names of the species"},
        {"Aa bb,B,C\r\n\r\n", "v.csv: holds no simulation"},
        {"species\nx\n", "v.csv:1: names no species: its only column is a first column of labels"},
        {"\"\",\"V1\"\n", "v.csv: names no species in its first column, only its header", SpeciesLayout::rows},
        {"Aa bb,,C\n1,2,3\n", "v.csv:1: column 2 of the header has no species name"},
        {"Aa bb,B,Aa_bb\n1,2,3\n", "v.csv's header names species \"Aa_bb\" twice"},
        {"Aa bb,B,C\n1,2\n", "v.csv:2: holds 2 values, where the header names 3 species"},
        {"Aa bb,B,C\n1,2,3\n\n4,5,6\n", "v.csv:3: is empty"},
        {"Aa bb,B,C\n1,2,NA\n", "v.csv:2: column 3, the value of species \"C\", \"NA\", is not a number"},
        {"Aa bb,B,C\n1,2,inf\n", "\"inf\", is not a number"},
        {"Aa bb,B,C\n1,2x,3\n", "column 2, the value of species \"B\", \"2x\", is not a number"},
        {"Aa bb,B,C\n1,1e-400,3\n", "\"1e-400\", is too close to 0 for a double"},
        {"Aa bb,B,C\n1,1e400,3\n", "\"1e400\", is beyond the range of doubles"},
        {"Aa bb;B;C\n1;2,5;3\n", "\"2,5\", is not a number (a decimal point, not a comma, marks the fraction)"},
        {std::string("Aa bb,B,C\n1,2\0,3\n", 17), "v.csv:2: character 4 is a NUL byte"},
        {"Aa bb,B,C\n1,2," + std::string(70000, 'x') + "\n",
         "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" (70000 characters), is not a number"},
        {"Aa bb,\"B\n1,2,3\n", "v.csv:1: column 2: a quote is not closed"},
        {"Aa bb,\"B\"x,C\n1,2,3\n", "v.csv:1: column 2: text after the closing quote of \"B\""},
        {"\"\",V1,V2\nAa bb,1,4\nB,2\nC,3,6\n", "v.csv:3: holds 1 value, where line 2 holds 2 values"},
        {"Aa bb,B,D\n1,2,3\n",
         "v.csv's header lacks the tree's species \"C\"; v.csv's header names \"D\", not in the tree"},
        {"species,s1,s2\nAa bb,1,4\nB,2,5\nD,3,6\n",
         "v.csv's header names \"s1\", \"s2\", not in the tree (its first column does not name the species"},
        {"\"\",\"V1\",\"V2\"\n\"Aa bb\",1,4\n\"B\",2,5\n\"C\",3,6\n", "v.csv's header lacks the tree's species",
         SpeciesLayout::columns},
        {"Aa bb,B,C\n1,2,3\n", "v.csv's first column lacks the tree's species", SpeciesLayout::rows},
    };
    for (const auto& c : cases) {
        try {
            readTable(c.text, c.layout);
            ADD_FAILURE() << c.text;
        } catch (const SpeciesValuesError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << error.what() << "\nwhere expected: " << c.message;
        }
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
