// The tables of simulated values that name their species: values reach
// their species by name in the forms R writes them (write.csv, write.table,
// species in rows or in columns) and in plain CSV, and a table that cannot
// be used says where.
#include <gtest/gtest.h>

#include <unistd.h>

#include "companion/files/CommandError.h"
#include "companion/files/ParallelPieces.h"
#include "companion/files/SpeciesValuesFile.h"
#include "support/ScratchFolder.h"

#include <cstdio>

using namespace vardelm;

namespace {

// Feeds small tables through the reader and compares the values, or the text of the refusal, with
// what is written beside each table. Two lists, one of accepted forms and one of refused tables,
// are used twice: first parsed from a string in one go, then through outlineTable, speciesTableOf
// and speciesTableValues in tiny windows, on several threads and from a file. The later tests
// alter a file between those steps, which works only because the steps read the file at different
// times. The order of the names here is the order in which the values are expected.
const std::vector<std::string> kSpecies = {"Aa bb", "B", "C"};

// Every table below holds the same two simulations: Aa bb, B, C = 1, 2, 3 and 4, 5, 6.
const std::vector<double> kValues = {1, 2, 3, 4, 5, 6};

// Parsing leaves the values in the table's own order, so they are replaced by those in the order
// of kSpecies. In the first form the header is B, Aa_bb, C and the row 2,1,3 becomes 1,2,3. Either
// step may throw, and the refusal tests count on both.
SpeciesValues readTable(const std::string& text, const SpeciesLayout layout) {
    SpeciesValues data = parseSpeciesValues(text, "v.csv", layout, kSpecies);
    data.values = valuesInSpeciesOrder(data, kSpecies, "the tree");
    return data;
}

// The form is only a label for failure messages; the layout is what the caller asks for, with
// fromFile leaving the choice to the reader.
struct FormCase {
    const char* form;
    std::string text;
    SpeciesLayout layout;
};

// Simulations come one after another in kValues, so a table with species in rows has to be turned:
// its rows 1,4 and 2,5 and 3,6 give 1,2,3,4,5,6. The write.table forms have one name fewer in the
// header than fields in a row, as the column of labels has no heading there.
const FormCase kForms[] = {
    {"species in columns", "B,Aa_bb,C\n2,1,3\n5,4,6\n", SpeciesLayout::fromFile},
    {"write.csv, species in columns", "\"\",\"Aa bb\",\"B\",\"C\"\n\"1\",1,2,3\n\"2\",4,5,6\n",
     SpeciesLayout::fromFile},
    {"write.csv, species in rows", "\"\",\"V1\",\"V2\"\n\"Aa bb\",1,4\n\"B\",2,5\n\"C\",3,6\n",
     SpeciesLayout::fromFile},
    {"write.table, species in rows", "\"V1\" \"V2\"\n\"Aa bb\" 1 4\n\"B\" 2 5\n\"C\" 3 6\n", SpeciesLayout::fromFile},
    {"write.table, species in columns", "\"Aa bb\" \"B\" \"C\"\n\"1\" 1 2 3\n\"2\" 4 5 6\n", SpeciesLayout::fromFile},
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
    {"a label that holds a line end", "\"\",Aa bb,B,C\n\"first\nsimulation\",1,2,3\n\"2\",4,5,6\n",
     SpeciesLayout::fromFile},
    {"lines ended by CR alone", "Aa bb,B,C\r1,2,3\r4,5,6\r\r", SpeciesLayout::fromFile},
    {"quotes inside quotes, empty lines at the end", "\"Aa bb\",\"B\",C\n1,2,3\n4,5,6\n\n\r\n",
     SpeciesLayout::fromFile},
};

TEST(SpeciesValuesFile, TheFormsOfOneTableGiveTheSameValues) {
    for (const auto& c : kForms) {
        try {
            // The count is checked besides the values, since six values alone would not tell two
            // simulations of three species from three of two.
            const SpeciesValues data = readTable(c.text, c.layout);
            EXPECT_EQ(data.simulations, 2u) << c.form;
            EXPECT_EQ(data.values, kValues) << c.form;
        } catch (const SpeciesValuesError& error) {
            ADD_FAILURE() << c.form << ": " << error.what();
        }
    }
}

// The message need only be a part of the refusal, so an entry can leave out the file and line. The
// layout comes last with a default, so that most entries can omit it.
struct RefusalCase {
    std::string text;
    const char* message;
    SpeciesLayout layout = SpeciesLayout::fromFile;
};

const RefusalCase kRefusals[] = {
    {"", "v.csv: is empty"},
    {"Aa bb,B,C\n", "v.csv: holds no simulation, only the names of the species"},
    {"Aa bb,B,C\r\n\r\n", "v.csv: holds no simulation"},
    {"species\nx\n", "v.csv:1: names no species: its only column is a first column of labels"},
    {"\"\",\"V1\"\n", "v.csv: names no species in its first column, only its header", SpeciesLayout::rows},
    {"Aa bb,,C\n1,2,3\n", "v.csv:1: column 2 of the header has no species name"},
    {"Aa bb,B,Aa_bb\n1,2,3\n", "v.csv's header names species \"Aa_bb\" twice"},
    {"Aa bb,B,C\n1,2\n", "v.csv:2: holds 2 values, where the header names 3 species"},
    {"Aa bb,B,C\n1,2,3\n\n4,5,6\n", "v.csv:3: is empty"},
    {"\"\",Aa bb,B,C\n\"first\nsimulation\",1,2,3\n\"2\",4,5,x\n",
     "v.csv:4: column 4, the value of species \"C\", \"x\", is not a number"},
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

TEST(SpeciesValuesFile, RefusalsSayWhere) {
    for (const auto& c : kRefusals) {
        try {
            readTable(c.text, c.layout);
            // Reached only when the table was accepted; the failure is recorded and the loop goes
            // on to the next table.
            ADD_FAILURE() << c.text;
        } catch (const SpeciesValuesError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << error.what() << "\nwhere expected: " << c.message;
        }
    }
}

// The values a reading gives, or its refusal.
std::string readingOf(InputText text, const SpeciesLayout layout, const TableReading& reading) {
    try {
        // The outline is the first pass over the text, and speciesTableValues reads the values in
        // the second, so a refusal may come from any of the three calls.
        const SpeciesTable table =
            speciesTableOf(outlineTable(std::move(text), "v.csv", reading), "v.csv", layout, kSpecies, reading);
        // to_string writes six decimals, so 1 is shown as "1.000000 "; values and refusals can
        // then be compared as plain strings.
        std::string shown;
        for (const double v : speciesTableValues(table, kSpecies, "the tree")) shown += std::to_string(v) + " ";
        return shown;
    } catch (const SpeciesValuesError& error) {
        return error.what();
    }
}

TEST(SpeciesValuesFile, WindowsAndThreadsReadAsTheWholeText) {
    std::vector<std::pair<std::string, SpeciesLayout>> tables;
    for (const auto& c : kForms) tables.emplace_back(c.text, c.layout);
    // Refused tables are read too, so that the message, with its line and column, must not depend
    // on where a window ends.
    for (const auto& c : kRefusals) tables.emplace_back(c.text, c.layout);
    const ScratchFolder folder;
    const std::string path = folder / "windows.csv";
    for (const auto& [text, layout] : tables) {
        // One window longer than the text gives the reading the others are held to. The added 1
        // also keeps the window above zero for the empty table.
        const std::string whole = readingOf(inputTextOf(text), layout, TableReading{{}, text.size() + 1});
        // Windows this small split names, numbers, a CR LF and the three bytes of the byte order
        // mark between two reads.
        for (const std::size_t window : {1, 2, 3, 5, 8, 13, 64})
            for (const unsigned threads : {1u, 3u})
                EXPECT_EQ(readingOf(inputTextOf(text), layout, TableReading{threadsOfTheirOwn(threads), window, 1}),
                          whole)
                    << text << "\nin windows of " << window << " on " << threads << " threads";
        // Opening with "wb" empties the file left by the table before, so one path serves them
        // all.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        EXPECT_EQ(readingOf(openInputText(path), layout, TableReading{threadsOfTheirOwn(3), 4, 1}), whole)
            << text << "\nfrom a file";
    }
    std::remove(path.c_str());
}

TEST(SpeciesValuesFile, AFileChangedBetweenThePassesIsRefused) {
    const ScratchFolder folder;
    const std::string path = folder / "changed.csv";
    const auto write = [&](const std::string& text) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    };
    // The opened text has 22 bytes. The first replacement is shorter, at 16. The second has 22
    // again but breaks the last line after 4,5, so its size gives nothing away. The third begins
    // with the same 21 bytes and goes on with 66, so the last line read at its old length would
    // still give 4,5,6.
    for (const std::string later :
         {"Aa bb,B,C\n1,2,3\n", "Aa bb,B,C\n1,2,3\n4,5\n6\n", "Aa bb,B,C\n1,2,3\n4,5,666\n"}) {
        write("Aa bb,B,C\n1,2,3\n4,5,6\n");
        const SpeciesTable table =
            speciesTableOf(outlineTable(openInputText(path), "v.csv"), "v.csv", SpeciesLayout::fromFile, kSpecies);
        // Must come after the outline and before the values are read, or both passes would see the
        // same text.
        write(later);
        try {
            speciesTableValues(table, kSpecies, "the tree");
            ADD_FAILURE() << later;
        } catch (const CommandError& error) {
            EXPECT_EQ(error.message, "v.csv: changed while it was read") << later;
        }
    }
    std::remove(path.c_str());
}

// A file shortened after it was opened, before the first pass reached its
// end, is refused as the second pass refuses a changed one, on one thread
// and on three, in small windows and large.
TEST(SpeciesValuesFile, AFileShortenedBeforeTheFirstPassEndsIsRefused) {
    const ScratchFolder folder;
    const std::string path = folder / "shortened.csv";
    const std::string text = "Aa bb,B,C\n1,2,3\n4,5,6\n7,8,9\n";
    // Of the 28 bytes these leave nothing, the first name "Aa bb", a second line cut to "1,2," and
    // a last line cut to "7,".
    for (const std::size_t kept : {std::size_t{0}, std::size_t{5}, std::size_t{14}, std::size_t{24}}) {
        for (const TableReading& reading : {TableReading{}, TableReading{threadsOfTheirOwn(3), 4, 1}}) {
            std::FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
            // Opened at full length before the cut; opened after it, the file would merely be a
            // short table.
            InputText input = openInputText(path);
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kept)), 0);
            try {
                outlineTable(std::move(input), "v.csv", reading);
                ADD_FAILURE() << "kept " << kept;
            } catch (const CommandError& error) {
                EXPECT_EQ(error.message, "v.csv: changed while it was read") << "kept " << kept;
            }
        }
    }
    std::remove(path.c_str());
}

// A first line of numbers alone is no header, nor is an empty one, even with numbers on the next
// line. One name is enough to make a header, as B does beside the quoted 1.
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
