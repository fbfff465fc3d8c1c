// The data of a study in the layouts users bring: species in columns or in
// rows, R's write.csv and write.table forms, commas, tabs, semicolons or
// blanks between fields, and the messages that say which option a file
// needs. Tables that R itself writes are read alike, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CompanionRun.h"

namespace {

using companion::runCompanion;

// Runs the program once on a reference layout of a small study, then on the same numbers laid out
// otherwise, and compares the CSV from standard output. A test writes its input files into a
// scratch folder, builds an argument list that names them and hands both to runCompanion.
// treeAnalysis lets the values be matched to a tree's species by name, matrixAnalysis gives a bare
// distance matrix and the counts that go with it. One test feeds layouts that must be refused and
// looks for the message; the last lets R write the tables, so it depends on R being installed.
const std::string kFixtures = std::string(VARDELM_SOURCE_DIR) + "/tests/tree/fixtures/";

// `data` is relative to the scratch folder, the run's working directory, while the tree comes from
// the source folder. `more` goes after the complete --csv option, whose "-" sends the table to
// standard output.
std::vector<std::string> treeAnalysis(const std::string& data, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {
        "analyse", "--tree", kFixtures + "translate.nex", "--data", data, "--limits", "0,3,5,7", "--csv", "-"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The species of translate.nex in its tip order and their distances.
const char* kMatrix = "0 3.5 3.25 2.5 4.5\n3.5 0 0.75 4 6\n3.25 0.75 0 3.75 5.75\n2.5 4 3.75 0 4\n4.5 6 5.75 4 0\n";
// Line i names row and column i of kMatrix, so the two must be changed together. Two names hold a
// blank that columns.csv writes as an underscore, so the matching of both spellings is tested too.
const char* kNames = "Delta\nAlpha beta\nGamma\nEpsilon x\nZeta\n";

// The counts are given because nothing in the matrix or in plain numbers names the species: 5
// species and 2 simulations ask for 10 values. The matrix name must stay at index 2, where a test
// below replaces it.
std::vector<std::string> matrixAnalysis(const std::string& data, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"analyse",       "--dist", "d.txt",  "--species", "5",
                                          "--simulations", "2",      "--data", data,        "--limits",
                                          "0,3,5,7",       "--csv",  "-"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Each form runs twice, against the tree and against the matrix with its names, and is compared
// with the columns.csv run of the same kind.
TEST(DataLayout, FormsOfOneStudyGiveOneTable) {
    ScratchFolder folder;
    folder.write("d.txt", kMatrix);
    folder.write("n.txt", kNames);
    // Two simulations: Delta, Alpha beta, Gamma, Epsilon x, Zeta = 1 2 3 4 6 and 5 1 2 2 0.5.
    folder.write("columns.csv", "Delta,Alpha_beta,Gamma,Epsilon_x,Zeta\n1,2,3,4,6\n5,1,2,2,0.5\n");
    // `options` is either empty or one option with its value, as the matrix run below reads
    // elements 0 and 1 and no others. In rows.txt Zeta comes first, so a reader that went by
    // position instead of by name would give another table.
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> options;
    } forms[] = {
        {"rows.csv",
         "\"\",\"V1\",\"V2\"\n\"Delta\",1,5\n\"Alpha beta\",2,1\n\"Gamma\",3,2\n\"Epsilon x\",4,2\n\"Zeta\",6,0.5\n",
         {}},
        {"rows.txt",
         "\"V1\" \"V2\"\n\"Zeta\" 6 0.5\n\"Delta\" 1 5\n\"Alpha beta\" 2 1\n\"Gamma\" 3 2\n\"Epsilon x\" 4 2\n",
         {}},
        {"columns.tsv",
         "\"\"\t\"Delta\"\t\"Alpha beta\"\t\"Gamma\"\t\"Epsilon "
         "x\"\t\"Zeta\"\n\"1\"\t1\t2\t3\t4\t6\n\"2\"\t5\t1\t2\t2\t0.5\n",
         {}},
        {"semicolons.csv", "Delta; Alpha beta; Gamma; Epsilon x; Zeta\r\n1; 2; 3; 4; 6\r\n5; 1; 2; 2; 0.5\r\n", {}},
        {"blanks.csv", "Delta, \"Alpha beta\", Gamma, \"Epsilon x\", Zeta\n1, 2, 3, 4, 6\n5, 1, 2, 2, 0.5\n", {}},
        {"told.csv", "Delta,1,5\nAlpha beta,2,1\nGamma,3,2\nEpsilon x,4,2\nZeta,6,0.5\n", {"--species-in", "rows"}},
    };
    const RedirectedResult reference = runCompanion(folder, treeAnalysis("columns.csv"));
    // A failed reference must end the test here, or forms that fail in the same way could match
    // its empty output.
    ASSERT_EQ(reference.exitStatus, 0) << reference.errorOutput;
    // A matrix's sums go pair by pair, a tree's node by node: the two agree to
    // the last bits (TreeStudyTest), each with itself byte for byte.
    const RedirectedResult matrixReference =
        runCompanion(folder, {"analyse", "--dist", "d.txt", "--names", "n.txt", "--data", "columns.csv", "--limits",
                              "0,3,5,7", "--csv", "-"});
    ASSERT_EQ(matrixReference.exitStatus, 0) << matrixReference.errorOutput;
    for (const auto& form : forms) {
        folder.write(form.name, form.text);
        const RedirectedResult r = runCompanion(folder, treeAnalysis(form.name, form.options));
        EXPECT_EQ(r.exitStatus, 0) << form.name << ": " << r.errorOutput;
        EXPECT_EQ(r.output, reference.output) << form.name;
        // The braced list has a fixed length, so a form without options fills the last two places
        // with --threads 1, which must leave the output unchanged.
        const RedirectedResult listed =
            runCompanion(folder, {"analyse", "--dist", "d.txt", "--names", "n.txt", "--data", form.name, "--limits",
                                  "0,3,5,7", "--csv", "-", form.options.empty() ? "--threads" : form.options[0],
                                  form.options.empty() ? "1" : form.options[1]});
        EXPECT_EQ(listed.output, matrixReference.output) << form.name << ": " << listed.errorOutput;
    }
    // Plain numbers: one simulation a line, or one species a line when told.
    folder.write("simulations.txt", "1 2 3 4 6\n5 1 2 2 0.5\n");
    folder.write("species.txt", "1 5\n2 1\n3 2\n4 2\n6 0.5\n");
    const RedirectedResult plain = runCompanion(folder, matrixAnalysis("simulations.txt"));
    const RedirectedResult transposed = runCompanion(folder, matrixAnalysis("species.txt", {"--species-in", "rows"}));
    EXPECT_EQ(plain.output, matrixReference.output) << plain.errorOutput;
    EXPECT_EQ(transposed.output, matrixReference.output) << transposed.errorOutput;
}

TEST(DataLayout, RefusalsSayWhichOptionToAdd) {
    ScratchFolder folder;
    folder.write("d.txt", kMatrix);
    folder.write("species.txt", "1 5\n2 1\n3 2\n4 2\n6 0.5\n");
    folder.write("named.csv", "Delta,Alpha_beta,Gamma,Epsilon_x,Zeta\n1,2,3,4,6\n5,1,2,2,0.5\n");
    folder.write("named-matrix.csv", "Delta,Alpha_beta,Gamma,Epsilon_x,Zeta\n0 3.5 3.25 2.5 4.5\n");
    folder.write("header-only.csv", "Delta,Alpha_beta,Gamma,Epsilon_x,Zeta\n");
    folder.write("numbers.txt", "1 2 3 4 6\n5 1 2 2 0.5\n");
    folder.makeFolder("folder");
    folder.write("empty.csv", "");
    // Spelled out because matrixAnalysis passes --species where this case needs --names.
    std::vector<std::string> folderNames = {"analyse",   "--dist",   "d.txt",   "--names", "folder", "--data",
                                            "named.csv", "--limits", "0,3,5,7", "--csv",   "-"};
    std::vector<std::string> namedMatrix = matrixAnalysis("numbers.txt");
    // Index 2 is the value of --dist. The data stay readable, so the refusal must concern the
    // matrix.
    namedMatrix[2] = "named-matrix.csv";
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {matrixAnalysis("species.txt"),
         "species.txt holds 5 lines of 2 values, one species a line as it seems: add --species-in rows"},
        {matrixAnalysis("named.csv"),
         "named.csv:1: value 1, \"Delta\", is not a number; a first line of species names needs --names"},
        {namedMatrix,
         "named-matrix.csv:1: value 1, \"Delta\", is not a number; a first line of species names needs "
         "--names"},
        {treeAnalysis("numbers.txt"),
         "numbers.txt: has no header row of species names; with --tree the values are matched to the species by "
         "name: name them in a header row"},
        {treeAnalysis("header-only.csv"), "header-only.csv: holds no simulation"},
        {treeAnalysis("named.csv", {"--species-in", "rows"}), "named.csv's first column lacks the tree's species"},
        {treeAnalysis("named.csv", {"--species-in", "diagonal"}), "--species-in"},
        {treeAnalysis("folder"), "folder: Is a directory"},
        {matrixAnalysis("folder"), "folder: Is a directory"},
        {folderNames, "folder: Is a directory"},
        {treeAnalysis("empty.csv"), "empty.csv: is empty"},
        {matrixAnalysis("empty.csv"), "empty.csv holds 0 values where NSIM x N = 2 x 5 = 10 are needed"},
    };
    // The message is looked for as a part of the error output. Standard output must stay empty, so
    // a refused run may not have begun its table.
    for (const auto& c : cases) {
        const RedirectedResult r = runCompanion(folder, c.arguments);
        EXPECT_NE(r.exitStatus, 0) << c.message;
        EXPECT_TRUE(r.output.empty()) << r.output;
        EXPECT_NE(r.errorOutput.find(c.message), std::string::npos)
            << r.errorOutput << "\nwhere expected: " << c.message;
    }
}

// The shell's status is 0 only if Rscript was found and the package loaded; a missing program
// gives a failure like a missing package.
bool rWithApe() { return std::system("Rscript -e 'suppressMessages(library(ape))' >/dev/null 2>&1") == 0; }

TEST(DataLayout, TablesThatRWritesReadAlike) {
    if (!rWithApe()) {
        const char* ci = std::getenv("CI");
        // On a CI machine a skip would pass unnoticed, so the missing tool is a failure there.
        // FAIL leaves the test at once.
        if (ci && std::string(ci) == "true") FAIL() << "Rscript with ape is missing";
        GTEST_SKIP() << "Rscript with ape is not installed: R's tables not checked";
    }
    ScratchFolder folder;
    // Species in rows as replicate() makes them, the same transposed, and
    // the plain header CSV of one simulation a row.
    const std::string script =
        "suppressMessages(library(ape)); set.seed(4); tree <- rcoal(12); write.tree(tree, 'tree.nwk'); "
        "x <- replicate(5, rTraitCont(tree)); "
        "write.csv(x, 'rows.csv'); write.table(x, 'rows.txt'); write.csv(x, 'rows-unquoted.csv', quote = FALSE); "
        "write.table(x, 'rows.tsv', sep = '\\t', quote = FALSE); "
        "write.csv(t(x), 'columns.csv'); write.table(t(x), 'columns.txt'); "
        "write.csv(t(x), 'plain.csv', row.names = FALSE)";
    folder.write("make.R", script);
    // The cd happens in the shell's own process, so this process keeps its working directory while
    // the script's relative names land in the scratch folder.
    ASSERT_EQ(std::system(("cd '" + folder.path + "' && Rscript make.R").c_str()), 0);
    // No --species-in is passed, so the program has to find the orientation of each table from its
    // names. No --seed is passed either, so equal tables need permutations that repeat from run to
    // run.
    const auto analyse = [&](const std::string& data) {
        return runCompanion(folder, {"analyse", "--tree", "tree.nwk", "--data", data, "--equal-pairs", "3",
                                     "--permutations", "99", "--csv", "-"});
    };
    const RedirectedResult reference = analyse("plain.csv");
    ASSERT_EQ(reference.exitStatus, 0) << reference.errorOutput;
    // The header and three lines for each of the five simulations, 16 in all. A table read
    // sideways would hold 12 simulations and give 1 + 12 * 3 = 37.
    EXPECT_EQ(companion::linesOf(reference.output).size(), 1u + 5 * 3);
    for (const char* data : {"rows.csv", "rows.txt", "rows-unquoted.csv", "rows.tsv", "columns.csv", "columns.txt"}) {
        const RedirectedResult r = analyse(data);
        EXPECT_EQ(r.exitStatus, 0) << data << ": " << r.errorOutput;
        EXPECT_EQ(r.output, reference.output) << data;
    }
}

}  // namespace
