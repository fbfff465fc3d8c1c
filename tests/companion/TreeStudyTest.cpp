// Studies on a tree, run as a user runs them: `vardelm distances` on tree
// files, `analyse --tree` with values matched by name, permutation p-values
// that do not depend on threads or on the split of the study, four shards
// run by GNU parallel merging into the single run (its table and its
// summary), and a null study.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <tuple>

#include "CompanionRun.h"

namespace {

using companion::linesOf;
using companion::runCompanion;

// Runs name scratch files by bare name, so a fixture needs its path from the source tree. The
// closing slash lets a file name be appended directly.
const std::string kFixtures = std::string(VARDELM_SOURCE_DIR) + "/tests/tree/fixtures/";

// The species of translate.nex in its tip order and their distances, worked by hand.
const char* kTranslateMatrix =
    "0 3.5 3.25 2.5 4.5\n3.5 0 0.75 4 6\n3.25 0.75 0 3.75 5.75\n2.5 4 3.75 0 4\n4.5 6 5.75 4 0\n";
const char* kTranslateNames = "Delta\nAlpha beta\nGamma\nEpsilon x\nZeta\n";

// Two CSV tables with the same cells, numbers within 1e-13 relative.
void expectSameStudy(const std::string& ours, const std::string& expected) {
    const std::vector<std::string> a = linesOf(ours), b = linesOf(expected);
    // ASSERT_EQ returns from this helper, not from the calling test. It keeps the loop below from
    // indexing past the end of b.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t line = 0; line < a.size(); ++line) {
        std::stringstream x(a[line]), y(b[line]);
        for (std::string p, q; std::getline(x, p, ',') && std::getline(y, q, ',');) {
            char* end = nullptr;
            const double u = std::strtod(p.c_str(), &end);
            // A cell counts as a number if strtod uses it up entirely. An empty cell would pass
            // that test too, as its end pointer already stands on the terminator, so it is sorted
            // out first. Headings and empty cells are then compared as text.
            if (p.empty() || *end != '\0') {
                EXPECT_EQ(p, q) << "line " << line + 1;
                continue;
            }
            // The tolerance shrinks with the value: 2 may be off by 2e-13, but 0 has to be matched
            // exactly.
            EXPECT_NEAR(u, std::strtod(q.c_str(), nullptr), 1e-13 * std::fabs(u)) << "line " << line + 1;
        }
    }
}

// Reads the bytes as they are, line ends included. A file that cannot be opened gives an empty
// string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(TreeStudy, DistancesOfATreeInTipOrderOrInListOrder) {
    ScratchFolder folder;
    const std::string tree = kFixtures + "translate.nex";
    // Without --out the matrix goes to standard output, while --names-out writes the tip names to
    // a file of their own, one per line.
    const RedirectedResult plain = runCompanion(folder, {"distances", tree, "--names-out", "names.txt"});
    ASSERT_EQ(plain.exitStatus, 0) << plain.errorOutput;
    EXPECT_EQ(plain.output, kTranslateMatrix);
    EXPECT_EQ(folder.read("names.txt"), kTranslateNames);

    // The tree comes in through standard input, named by "-". As --out takes the matrix, nothing
    // may be left on standard output.
    const RedirectedResult piped = runCompanion(folder, {"distances", "-", "--out", "d.txt"}, readFile(tree));
    ASSERT_EQ(piped.exitStatus, 0) << piped.errorOutput;
    EXPECT_TRUE(piped.output.empty());
    EXPECT_EQ(folder.read("d.txt"), kTranslateMatrix);

    // A list naming the species in another order, with an underscore for a blank.
    folder.write("order.txt", "Zeta\r\nAlpha_beta\r\n  Gamma\r\nDelta\r\nEpsilon_x\r\n\r\n");
    // The list also has Windows line ends, a name with leading blanks and an empty last line, and
    // none of these may become part of a name or count as a species.
    const RedirectedResult ordered =
        runCompanion(folder, {"distances", tree, "--order", "order.txt", "--names-out", "names2.txt"});
    ASSERT_EQ(ordered.exitStatus, 0) << ordered.errorOutput;
    // The same distances as kTranslateMatrix with rows and columns permuted. Zeta to Alpha beta,
    // for example, is 6: row 5, column 2 in tip order, row 1, column 2 here.
    EXPECT_EQ(ordered.output,
              "0 6 5.75 4.5 4\n6 0 0.75 3.5 4\n5.75 0.75 0 3.25 3.75\n4.5 3.5 3.25 0 2.5\n4 4 3.75 2.5 0\n");
    // The names follow the list's order but keep the tree's spelling, so Alpha_beta comes back as
    // Alpha beta.
    EXPECT_EQ(folder.read("names2.txt"), "Zeta\nAlpha beta\nGamma\nDelta\nEpsilon x\n");
}

// Classes worked out from a tree must be those of its distance matrix. The matrix is the one
// worked by hand, so the expected side does not pass through the tree reader.
TEST(TreeStudy, ClassesOfATree) {
    ScratchFolder folder;
    folder.write("d.txt", kTranslateMatrix);
    const RedirectedResult tree =
        runCompanion(folder, {"classes", "--tree", kFixtures + "translate.nex", "--equal-pairs", "3"});
    const RedirectedResult matrix =
        runCompanion(folder, {"classes", "--dist", "d.txt", "--species", "5", "--equal-pairs", "3"});
    ASSERT_EQ(tree.exitStatus, 0) << tree.errorOutput;
    EXPECT_EQ(tree.output, matrix.output);
    // Neither source of distances is given here, and the message has to name both options.
    EXPECT_NE(runCompanion(folder, {"classes", "--equal-pairs", "3"}).errorOutput.find("one of --dist and --tree"),
              std::string::npos);
}

TEST(TreeStudy, DistancesRefusalsNameWhatIsWrong) {
    ScratchFolder folder;
    folder.write("nolengths.nwk", "((A,B),C);\n");
    // The second A is the 14th character of the line, which is where the message 1:14 must point,
    // not at the first A in column 3.
    folder.write("twice.nwk", "((A:1,B:1):1,A:2);\n");
    folder.write("ok.nwk", "((A:1,B:1):1,C:2);\n");
    // 1e400 is well formed but exceeds the largest double, about 1.8e308. It has to be refused
    // rather than become infinity, and the message quotes it as written.
    folder.write("huge.nwk", "((A:1e400,B:1):1,C:2);\n");
    folder.write("negative.nwk", "((A:1,B:-1):1,C:2);\n");
    // Only the semicolon is missing. The reader passes the line break while looking for it, so the
    // message points to 2:1 and gives the tree's start, 1:1, as well.
    folder.write("open.nwk", "((A:1,B:1):1,C:2)\n");
    folder.write("empty.nwk", "");
    folder.makeFolder("folder.nwk");
    // The header names exactly the species of huge.nwk, so the analyse case below has nothing to
    // complain about but the tree.
    folder.write("d.csv", "A,B,C\n1,2,3\n");
    // The list has to pair off with the tree's species both ways: this one leaves out C, and
    // long.txt adds D.
    folder.write("short.txt", "A\nB\n");
    folder.write("long.txt", "A\nB\nC\nD\n");
    // Each message is a part of the error text to look for, so it may stop early. The last cases
    // but one repeat bad trees under analyse and classes, which must report the same place and
    // cause as distances does.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"distances", "nolengths.nwk", "--out", "out.txt"}, "nolengths.nwk: the tree has no branch lengths"},
        {{"distances", "twice.nwk", "--out", "out.txt"}, "twice.nwk:1:14: the tree names species \"A\" twice"},
        {{"distances", "ok.nwk", "--order", "short.txt", "--out", "out.txt"},
         "the tree names \"C\", not in the order list"},
        {{"distances", "ok.nwk", "--order", "long.txt", "--out", "out.txt"},
         "the tree lacks the order list's species \"D\""},
        {{"distances", "missing.nwk", "--out", "out.txt"}, "missing.nwk: cannot be opened"},
        {{"distances", "huge.nwk", "--out", "out.txt"},
         "huge.nwk:1:5: the branch above species A has length 1e400, beyond the range of double precision numbers"},
        {{"distances", "negative.nwk", "--out", "out.txt"},
         "negative.nwk:1:9: the branch above species B has length -1; branch lengths must not be negative"},
        {{"distances", "open.nwk", "--out", "out.txt"},
         "open.nwk:2:1: the tree that starts at 1:1 does not end with ';'"},
        {{"distances", "empty.nwk", "--out", "out.txt"}, "empty.nwk: is empty; it holds no tree"},
        {{"distances", "folder.nwk", "--out", "out.txt"}, "folder.nwk: is a folder, not a tree file"},
        {{"analyse", "--tree", "huge.nwk", "--data", "d.csv", "--limits", "0,5", "--csv", "out.txt"},
         "huge.nwk:1:5: the branch above species A has length 1e400"},
        {{"classes", "--tree", "open.nwk", "--limits", "0,5"}, "open.nwk:2:1: the tree that starts at 1:1"},
        {{"distances", "--out", "out.txt"}, "TREE is required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const RedirectedResult r = runCompanion(folder, c.arguments);
        EXPECT_TRUE(r.exitStatus == 1 || r.exitStatus == 2) << r.exitStatus;  // a refusal, never an abort
        EXPECT_NE(r.errorOutput.find(c.message), std::string::npos) << r.errorOutput;
        // A refused command leaves no output file behind. The cases share one folder and one
        // output name, so a file left by one case would also fail those after it.
        EXPECT_FALSE(folder.exists("out.txt"));
    }
}

// Arguments of a study on translate.nex with its table on standard output. The limits 0,3,5,7 sort
// its ten pairs into 2, 6 and 2: 0.75 and 2.5 are below 3, while 5.75 and 6 are above 5. No
// distance equals a limit, so it does not matter here to which side a limit belongs.
std::vector<std::string> treeAnalysis(const std::string& data, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {
        "analyse", "--tree", kFixtures + "translate.nex", "--data", data, "--limits", "0,3,5,7", "--csv", "-"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(TreeStudy, ValuesReachTheirSpeciesByName) {
    ScratchFolder folder;
    // The tree's order is Delta, Alpha beta, Gamma, Epsilon x, Zeta.
    folder.write("inorder.csv", "Delta,Alpha_beta,Gamma,Epsilon_x,Zeta\n1,2,3,4,6\n5,1,2,2,0.5\n");
    // The same rows with Delta and Gamma swapped in the header only: by name,
    // Delta now has the third value and Gamma the first.
    folder.write("swapped.csv", "Gamma,Alpha_beta,Delta,Epsilon_x,Zeta\n1,2,3,4,6\n5,1,2,2,0.5\n");
    // What name matching must give for it: the swapped values in tree order.
    folder.write("swapped-values.csv", "Delta,Alpha_beta,Gamma,Epsilon_x,Zeta\n3,2,1,4,6\n2,1,5,2,0.5\n");
    // The columns in yet another order, names quoted.
    folder.write("shuffled.csv", "\"Zeta\",\"Epsilon x\",Delta,Gamma,Alpha beta\n6,4,3,1,2\n0.5,2,2,5,1\n");

    const RedirectedResult inOrder = runCompanion(folder, treeAnalysis("inorder.csv"));
    const RedirectedResult swapped = runCompanion(folder, treeAnalysis("swapped.csv"));
    const RedirectedResult expected = runCompanion(folder, treeAnalysis("swapped-values.csv"));
    const RedirectedResult shuffled = runCompanion(folder, treeAnalysis("shuffled.csv"));
    // The outputs are compared only once all four runs have succeeded; otherwise two failed runs
    // with empty output would count as equal.
    for (const RedirectedResult* r : {&inOrder, &swapped, &expected, &shuffled})
        ASSERT_EQ(r->exitStatus, 0) << r->errorOutput;
    EXPECT_EQ(swapped.output, expected.output);
    EXPECT_NE(swapped.output, inOrder.output);  // matching by position would give this
    // The shuffled columns carry the swapped values: Delta 3, Alpha beta 2, Gamma 1, Epsilon x 4,
    // Zeta 6. They must therefore match the swapped study, not the first one.
    EXPECT_EQ(shuffled.output, expected.output);

    // The same study from the classic files: the matrix `distances` writes, read
    // by the classic number reader, and the values by position in the tree's
    // order. Its sums go pair by pair, those of the tree node by node: the same
    // to the last bits.
    ASSERT_EQ(runCompanion(folder, {"distances", kFixtures + "translate.nex", "--out", "d.txt", "--names-out", "n.txt"})
                  .exitStatus,
              0);
    folder.write("positional.txt", "3 2 1 4 6\n2 1 5 2 0.5\n");
    // A positional file has no header to count columns by, so the run is told its shape: 5 species
    // and 2 simulations for the ten numbers above.
    const RedirectedResult classic =
        runCompanion(folder, {"analyse", "--dist", "d.txt", "--species", "5", "--simulations", "2", "--data",
                              "positional.txt", "--limits", "0,3,5,7", "--csv", "-"});
    // The same matrix with a names file, so the columns of swapped.csv can be matched by name
    // without a tree.
    const RedirectedResult listed = runCompanion(folder, {"analyse", "--dist", "d.txt", "--names", "n.txt", "--data",
                                                          "swapped.csv", "--limits", "0,3,5,7", "--csv", "-"});
    // Both runs start from the same matrix, so their tables must agree to the byte. Only the
    // comparison with the tree's own run below is given a tolerance.
    EXPECT_EQ(classic.output, listed.output) << classic.errorOutput;
    expectSameStudy(listed.output, expected.output);
}

// Names made of digits must be treated as names, not as column positions. The header 4,2,1,3 also
// looks like a row of data, yet has to be read as the header.
TEST(TreeStudy, SpeciesNamedByNumbers) {
    ScratchFolder folder;
    folder.write("tree.nwk", "(((3:1,1:2):1,2:3):1,4:2);\n");
    folder.write("values.csv", "4,2,1,3\n4,3,2,1\n");
    // The values of values.csv put in the tree's order 3, 1, 2, 4: species 3 has 1, species 1 has
    // 2, species 2 has 3 and species 4 has 4.
    folder.write("positional.txt", "1 2 3 4\n");
    // Sums of the branches between two tips: 3 to 1 is 1 + 2 = 3, 3 to 2 is 1 + 1 + 3 = 5, and 1
    // to 4 is 2 + 1 + 1 + 2 = 6. With the limits 0,4,7 one pair falls in the first class and five
    // in the second.
    folder.write("dist.txt", "0 3 5 5\n3 0 6 6\n5 6 0 6\n5 6 6 0\n");  // 3, 1, 2, 4 as the tree orders them
    const RedirectedResult named = runCompanion(
        folder, {"analyse", "--tree", "tree.nwk", "--data", "values.csv", "--limits", "0,4,7", "--csv", "-"});
    const RedirectedResult classic =
        runCompanion(folder, {"analyse", "--dist", "dist.txt", "--species", "4", "--simulations", "1", "--data",
                              "positional.txt", "--limits", "0,4,7", "--csv", "-"});
    ASSERT_EQ(named.exitStatus, 0) << named.errorOutput;
    EXPECT_EQ(named.output, classic.output);
}

// The header and the tree must name the same species, each once. A missing, an extra and a
// repeated name are refused, as is a file without names.
TEST(TreeStudy, SpeciesThatDoNotPairOffAreNamed) {
    ScratchFolder folder;
    folder.write("missing.csv", "Delta,Alpha beta,Gamma,Epsilon x\n1,2,3,4\n");
    folder.write("extra.csv", "Delta,Alpha beta,Gamma,Epsilon x,Zeta,Eta\n1,2,3,4,5,6\n");
    // The number of values is right for the tree, but there is no header. A study on a tree must
    // not fall back on matching by position.
    folder.write("positional.txt", "1 2 3 4 5\n");
    folder.write("twice.csv", "Delta,Alpha beta,Gamma,Epsilon x,Zeta,Delta\n1,2,3,4,5,6\n");
    const struct {
        const char* data;
        const char* message;
    } cases[] = {
        {"missing.csv", "missing.csv's header lacks the tree's species \"Zeta\""},
        {"extra.csv", "extra.csv's header names \"Eta\", not in the tree"},
        {"twice.csv", "names species \"Delta\" twice"},
        {"positional.txt", "positional.txt: has no header row of species names"},
    };
    for (const auto& c : cases) {
        const RedirectedResult r = runCompanion(folder, treeAnalysis(c.data));
        EXPECT_EQ(r.exitStatus, 1) << c.data;
        // The table was asked for on standard output, so a refusal must come before any part of it
        // is written.
        EXPECT_TRUE(r.output.empty()) << c.data;
        EXPECT_NE(r.errorOutput.find(c.message), std::string::npos) << r.errorOutput;
    }
}

// Independent normal values on the 100 species of coalescent_100.nwk (sp1 .. sp100).
std::string nullStudy(std::size_t simulations, unsigned seed) {
    // The standard fixes the engine's sequence for a seed, but leaves to the library how
    // normal_distribution turns it into values. The cells repeat from run to run with one standard
    // library and may differ with another.
    std::mt19937_64 bits(seed);
    std::normal_distribution<double> normal;
    std::string text;
    for (int s = 1; s <= 100; ++s) text += (s > 1 ? ",sp" : "sp") + std::to_string(s);
    text += "\n";
    char cell[32];
    for (std::size_t i = 0; i < simulations; ++i) {
        for (int s = 0; s < 100; ++s) {
            // 17 significant digits bring a double back exactly when read. The longest cell has a
            // comma, a sign, 17 digits, a point and an exponent such as e-308: 25 characters and
            // the terminator, within the 32 of the buffer.
            std::snprintf(cell, sizeof cell, "%s%.17g", s > 0 ? "," : "", normal(bits));
            text += cell;
        }
        text += "\n";
    }
    return text;
}

// Arguments of a permutation study that reads null.csv, which the test must have written to its
// folder first. The seed's value stays last before the caller's additions, because a test below
// finds it by counting from the end.
std::vector<std::string> nullAnalysis(std::vector<std::string> more) {
    std::vector<std::string> arguments = {"analyse", "--tree",         kFixtures + "coalescent_100.nwk",
                                          "--data",  "null.csv",       "--equal-pairs",
                                          "5",       "--permutations", "199",
                                          "--seed",  "20261223"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(TreeStudy, PermutationsAlikeForAnyThreadsAndAnySplit) {
    ScratchFolder folder;
    folder.write("null.csv", nullStudy(40, 1));
    const RedirectedResult one = runCompanion(folder, nullAnalysis({"--threads", "1", "--csv", "-"}));
    ASSERT_EQ(one.exitStatus, 0) << one.errorOutput;
    // The header, then a row for each of 5 classes in each of 40 simulations: 201 lines.
    EXPECT_EQ(linesOf(one.output).size(), 1 + 40 * 5u);
    EXPECT_EQ(runCompanion(folder, nullAnalysis({"--threads", "3", "--csv", "-"})).output, one.output);

    std::string merged;
    // Uneven parts, one of them a single simulation. They give the single run's rows only if the
    // permutations of simulation 8 depend on its number in the whole study and not on its place
    // within the part.
    for (const char* range : {"1-7", "8-8", "9-40"}) {
        const std::string part =
            runCompanion(folder, nullAnalysis({"--range", range, "--threads", "2", "--csv", "-"})).output;
        // The first part keeps its header; the later ones are added from after their first line
        // break, so the header appears once.
        merged += merged.empty() ? part : part.substr(part.find('\n') + 1);
    }
    EXPECT_EQ(merged, one.output);
    // Another seed, other permutations.
    std::vector<std::string> other = nullAnalysis({"--csv", "-"});
    // The arguments end with the seed's value, --csv and -, so the third from the end is the seed.
    // Arguments added after --csv would move it.
    other[other.size() - 3] = "7";
    EXPECT_NE(runCompanion(folder, other).output, one.output);
}

// A tree of the species sp1 .. sp100, not ultrametric: clades split in two
// or, now and then, three, branch lengths in quarters, some of them zero.
std::string randomTreeOfHundred(unsigned seed) {
    // The draws below are whole numbers taken straight from an engine the standard fixes, so a
    // seed stands for one tree wherever the test is built.
    std::mt19937_64 bits(seed);
    // One of 0, 0.25, up to 3. The six decimals of std::to_string write quarters exactly.
    const auto length = [&] { return std::to_string(static_cast<double>(bits() % 13) / 4); };
    // Writes the clade of the species first to last, its own branch length included. It is a
    // std::function because it calls itself, which a lambda held by auto could not do through its
    // capture.
    const std::function<std::string(int, int)> clade = [&](const int first, const int last) -> std::string {
        if (first == last) return "sp" + std::to_string(first) + ":" + length();
        // Three parts need at least three species. For a pair the test stops before drawing, so a
        // change to this condition shifts the later draws and gives another tree for the same
        // seed.
        const int parts = last - first >= 2 && bits() % 4 == 0 ? 3 : 2;
        std::string text = "(";
        int from = first;
        for (int k = 0; k < parts; ++k) {
            // How many species this part may take while leaving one for each part still to come.
            // For species 1 to 10 in three parts, the first gets 10 - 1 + 1 - 2 = 8 choices and
            // ends at 1 to 8, which leaves at least 9 and 10.
            const int left = last - from + 1 - (parts - 1 - k);
            // The last part takes what remains, so the parts cover the clade without a gap and
            // none is empty.
            const int to = k + 1 == parts ? last : from + static_cast<int>(bits() % static_cast<unsigned>(left));
            text += (k > 0 ? "," : "") + clade(from, to);
            from = to + 1;
        }
        return text + "):" + length();
    };
    // The outermost clade gets a branch length too. It lies above the root and so adds to no
    // distance between two species.
    return clade(1, 100) + ";\n";
}

TEST(TreeStudy, ClassesOfATreeAlikeOnAnyThreads) {
    // classes shares its work out over --threads; the table is the same.
    ScratchFolder folder;
    folder.write("random.nwk", randomTreeOfHundred(11));
    const std::vector<std::string> byNode = {"classes", "--tree", "random.nwk", "--limits", "0,1,2,3,4,6,9"};
    // The arguments are built in a lambda called on the spot, because byNode stays unchanged as
    // the common start of the other runs.
    const RedirectedResult one = runCompanion(folder, [&] {
        std::vector<std::string> arguments = byNode;
        arguments.insert(arguments.end(), {"--threads", "1"});
        return arguments;
    }());
    ASSERT_EQ(one.exitStatus, 0) << one.errorOutput;
    // Makes sure there is a table to compare: equal but empty outputs would say nothing about the
    // threads.
    EXPECT_NE(one.output.find("below"), std::string::npos);
    for (const char* threads : {"2", "7", "0"}) {
        std::vector<std::string> arguments = byNode;
        arguments.insert(arguments.end(), {"--threads", threads});
        const RedirectedResult r = runCompanion(folder, arguments);
        EXPECT_EQ(r.output, one.output) << threads;
        // What the command reports beside the table must not depend on the threads either.
        EXPECT_EQ(r.errorOutput, one.errorOutput) << threads;
    }
    // 0 is an accepted number of threads, as the loop above shows; a negative one is refused as
    // bad usage.
    EXPECT_EQ(runCompanion(folder, {"classes", "--tree", "random.nwk", "--limits", "0,9", "--threads", "-1"}).exitStatus,
              2);  // a usage error
}

TEST(TreeStudy, FewSimulationsWithManyPermutationsAlikeForAnyThreads) {
    // Fewer simulations than threads: their permutations are shared out over
    // the threads, and the CSV is the same byte for byte, by node (--limits)
    // and from the tree's matrix (--equal-pairs), whole values tying often.
    ScratchFolder folder;
    std::mt19937_64 bits(7);
    std::string study;
    for (int s = 1; s <= 100; ++s) study += (s > 1 ? ",sp" : "sp") + std::to_string(s);
    for (int i = 0; i < 3; ++i) {
        // The line break goes before each row, ending the header or the row above; the last row
        // gets its own when the file is written.
        study += "\n";
        for (int s = 0; s < 100; ++s) study += (s > 0 ? "," : "") + std::to_string(bits() % 4);
    }
    folder.write("few.csv", study + "\n");
    // The last member is the number of classes per simulation: five limits bound 4 classes, while
    // --equal-pairs 5 asks for 5.
    for (const auto& [classes, limits, count] :
         {std::tuple{"--limits", "0,0.3,1,2.1,4.9", 4u}, std::tuple{"--equal-pairs", "5", 5u}}) {
        for (const auto& [range, simulations] : {std::pair{"1-1", 1u}, std::pair{"1-3", 3u}}) {
            SCOPED_TRACE(std::string(classes) + " " + range);
            std::vector<std::string> outputs;
            // For range 1-1 both 2 and 6 threads outnumber the simulations; for 1-3 only 6 do. One
            // thread gives the table the others must repeat.
            for (const char* threads : {"1", "2", "6"}) {
                const RedirectedResult r =
                    runCompanion(folder, {"analyse", "--tree", kFixtures + "coalescent_100.nwk", "--data", "few.csv",
                                          classes, limits, "--permutations", "4999", "--seed", "3", "--range", range,
                                          "--csv", "-", "--threads", threads});
                // A failed run ends the test here, so the three outputs indexed below exist.
                ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;
                outputs.push_back(r.output);
            }
            // From 1 + 1 * 4 = 5 lines for one simulation by limits to 1 + 3 * 5 = 16 for three
            // with equal pairs.
            EXPECT_EQ(linesOf(outputs[0]).size(), 1 + simulations * count);
            EXPECT_EQ(outputs[1], outputs[0]);
            EXPECT_EQ(outputs[2], outputs[0]);
        }
    }
}

TEST(TreeStudy, PermutationsByNodeEqualThoseOfTheMatrix) {
    // With --limits, --tree sums the permutations from the tree by node;
    // the same study from the tree's matrix gives the same p, I within
    // rounding, the CSV the same for any --threads and any split. The
    // limits are distances that pairs have, so pairs lie on them.
    ScratchFolder folder;
    folder.write("null.csv", nullStudy(30, 4));
    folder.write("random.nwk", randomTreeOfHundred(5));
    for (const std::string& tree : {kFixtures + "coalescent_100.nwk", folder.file("random.nwk")}) {
        SCOPED_TRACE(tree);
        ASSERT_EQ(runCompanion(folder, {"distances", tree, "--names-out", "names.txt", "--out", "dist.txt"}).exitStatus,
                  0);
        std::vector<double> distances;
        // The matrix holds 100 * 100 numbers: each pair twice, and 100 zeros on the diagonal,
        // which sort to the front.
        std::stringstream matrix(folder.read("dist.txt"));
        for (double d; matrix >> d;) distances.push_back(d);
        std::sort(distances.begin(), distances.end());
        // 17 digits let the command read back the very double taken from the matrix. A shorter
        // text could put the limit beside the pair instead of on it.
        const auto text = [](const double d) {
            char cell[32];
            std::snprintf(cell, sizeof cell, "%.17g", d);
            return std::string(cell);
        };
        std::string limits = "0";
        // The places are spread over the 10,000 sorted entries, far enough in to be past the
        // diagonal's zeros.
        for (const std::size_t at : {1500, 3000, 5000, 7000, 9000}) limits += "," + text(distances[at]);
        // One more than the greatest distance, so the farthest pairs are inside the last class
        // whichever side a limit belongs to. That makes seven limits and six classes.
        limits += "," + text(distances.back() + 1);
        for (const char* alternative : {"two-sided", "less"}) {
            SCOPED_TRACE(alternative);
            const std::vector<std::string> study = {"--data",         "null.csv",  "--limits", limits,
                                                    "--permutations", "199",       "--seed",   "31",
                                                    "--alternative",  alternative, "--csv",    "-"};
            std::vector<std::string> byNode = {"analyse", "--tree", tree};
            std::vector<std::string> fromMatrix = {"analyse", "--dist", "dist.txt", "--names", "names.txt"};
            byNode.insert(byNode.end(), study.begin(), study.end());
            fromMatrix.insert(fromMatrix.end(), study.begin(), study.end());
            // Copied before --threads 4 is added below, so that each command has the option once.
            std::vector<std::string> oneThread = byNode;
            oneThread.insert(oneThread.end(), {"--threads", "1"});
            byNode.insert(byNode.end(), {"--threads", "4"});
            const RedirectedResult ours = runCompanion(folder, byNode);
            const RedirectedResult matrixRun = runCompanion(folder, fromMatrix);
            ASSERT_EQ(ours.exitStatus, 0) << ours.errorOutput;
            ASSERT_EQ(matrixRun.exitStatus, 0) << matrixRun.errorOutput;
            EXPECT_EQ(runCompanion(folder, oneThread).output, ours.output);
            // And split into parts, whose rows follow one another as in the single run.
            std::string merged;
            for (const char* range : {"1-7", "8-30"}) {
                std::vector<std::string> part = byNode;
                // The parts run with the 4 threads already in byNode, so this checks the split and
                // the threads together.
                part.insert(part.end(), {"--range", range});
                const std::string rows = runCompanion(folder, part).output;
                merged += merged.empty() ? rows : rows.substr(rows.find('\n') + 1);
            }
            EXPECT_EQ(merged, ours.output);
            const std::vector<std::string> a = linesOf(ours.output), b = linesOf(matrixRun.output);
            // The header and 6 rows for each of 30 simulations, 181 lines. It also ensures that
            // the limits taken from the distances really gave six classes.
            ASSERT_EQ(a.size(), 1 + 30 * 6u);
            ASSERT_EQ(a.size(), b.size());
            std::size_t withP = 0;
            for (std::size_t line = 0; line < a.size(); ++line) {
                std::vector<std::string> x, y;
                std::stringstream u(a[line]), v(b[line]);
                for (std::string cell; std::getline(u, cell, ',');) x.push_back(cell);
                for (std::string cell; std::getline(v, cell, ',');) y.push_back(cell);
                ASSERT_EQ(x.size(), y.size()) << "line " << line + 1;
                for (std::size_t c = 0; c < x.size(); ++c) {
                    // The mean distance, I, its SD, z and the normal p (columns 6, 7 and 9 to 11)
                    // within rounding; the rest alike.
                    if (line > 0 && (c == 5 || c == 6 || (c >= 8 && c <= 10))) {
                        // std::stod throws on an empty cell, so these columns have to be filled in
                        // every row of both tables.
                        const double p = std::stod(x[c]), q = std::stod(y[c]);
                        // The absolute 1e-14 is for values near zero, where a relative bound alone
                        // would leave almost no room for rounding.
                        EXPECT_NEAR(p, q, 1e-12 * std::fabs(q) + 1e-14) << "line " << line + 1 << ", column " << c + 1;
                    } else {
                        // The permutation p, cell 11 counted from 0, is compared here as text and
                        // gets no tolerance.
                        EXPECT_EQ(x[c], y[c]) << "line " << line + 1 << ", column " << c + 1;
                    }
                }
                // Counts the rows that have a permutation p. Without it, two tables that both left
                // the column empty would pass as equal.
                withP += line > 0 && !x.at(11).empty();
            }
            EXPECT_EQ(withP, 30 * 6u);
        }
    }
}

TEST(TreeStudy, FourShardsByGnuParallelMergeIntoTheSingleRun) {
    ScratchFolder folder;
    folder.write("null.csv", nullStudy(200, 2));
    const RedirectedResult single = runCompanion(folder, nullAnalysis({"--csv", "single.csv"}));
    ASSERT_EQ(single.exitStatus, 0) << single.errorOutput;

    RedirectedRun run;
    // GNU parallel has to be installed at this path for the test to pass.
    run.program = "/usr/bin/parallel";
    run.workingDirectory = folder.path;
    run.environment = {{"HOME", folder.path}};  // no configuration of the user's
    run.timeout = Milliseconds{300000};
    // --will-cite silences the citation notice, -j 4 runs four jobs at once, and --halt now,fail=1
    // stops everything at the first job that fails, so the status checked below is not zero.
    run.arguments = {"--will-cite", "-j", "4", "--halt", "now,fail=1", VARDELM_COMPANION};
    // parallel puts the range in place of {} and the job's number in place of {#}. Jobs are
    // numbered in the order of their arguments, not as they finish, so shard-1.csv holds
    // simulations 1 to 50 and shard-4.csv 151 to 200.
    for (const std::string& a : nullAnalysis({"--threads", "1", "--range", "{}", "--csv", "shard-{#}.csv"}))
        run.arguments.push_back(a);
    // The ::: ends the command; each argument after it becomes one job.
    for (const char* range : {":::", "1-50", "51-100", "101-150", "151-200"}) run.arguments.push_back(range);
    const RedirectedResult parallel = runRedirected(run);
    ASSERT_EQ(parallel.exitStatus, 0) << parallel.errorOutput;

    std::string merged;
    // Joined by number, the shards follow in the order of their simulations, as the rows of the
    // single run do.
    for (int shard = 1; shard <= 4; ++shard) {
        const std::string part = folder.read("shard-" + std::to_string(shard) + ".csv");
        merged += merged.empty() ? part : part.substr(part.find('\n') + 1);
    }
    EXPECT_EQ(merged, folder.read("single.csv"));

    // The summary of the four shards, read together, is that of the single run.
    const RedirectedResult whole = runCompanion(folder, {"summary", "single.csv"});
    // The shards are given out of order, so the summary may not rely on the files following one
    // another.
    const RedirectedResult parts =
        runCompanion(folder, {"summary", "shard-3.csv", "shard-1.csv", "shard-4.csv", "shard-2.csv"});
    ASSERT_EQ(whole.exitStatus, 0) << whole.errorOutput;
    // Shows that the summary covers the permutation p, so that the comparison below is not between
    // two texts without it.
    EXPECT_NE(whole.output.find("two-sided permutation p"), std::string::npos) << whole.output;
    EXPECT_EQ(parts.output, whole.output);
}

TEST(TreeStudy, NullStudyRejectsAtAlphaWithPermutations) {
    // 2,000 simulations of independent values: per class, the share of p <= 0.05
    // lies within the binomial 99 % bounds of 5 % (76 to 126 of 2,000).
    ScratchFolder folder;
    folder.write("null.csv", nullStudy(2000, 3));
    const RedirectedResult r = runCompanion(folder, nullAnalysis({"--csv", "-"}));
    ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;
    const std::vector<std::string> lines = linesOf(r.output);
    const std::string header = lines.at(0);
    // The cells are picked by position below: 1 is the class, 10 the normal p and 11 the
    // permutation p. A moved column has to stop the test here, before the wrong one is counted.
    ASSERT_EQ(
        header,
        "simulation,class,lower,upper,pairs,mean_distance,I,expected_I,sd,z,p_normal,p_permutation,permutations,seed,"
        "reason,alternative,rules,species");
    int permutationRejections[5] = {}, normalRejections[5] = {};
    for (std::size_t k = 1; k < lines.size(); ++k) {
        std::vector<std::string> cells;
        std::stringstream row(lines[k]);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        // Classes are numbered from 1 in the table and from 0 in the arrays; the check after it
        // guards the upper end of both arrays.
        const int c = std::stoi(cells.at(1)) - 1;
        ASSERT_LT(c, 5);
        // A comparison adds 1 when true and 0 when false, so each entry ends up as a number of
        // rejections.
        normalRejections[c] += std::stod(cells.at(10)) <= 0.05;
        permutationRejections[c] += std::stod(cells.at(11)) <= 0.05;
    }
    for (int c = 0; c < 5; ++c) {
        // Of 2,000 simulations, 20 are one percent: 100 rejections print as 5.00 %. The share by
        // the normal approximation is printed for information and not checked.
        std::printf("class %d: rejected at 0.05 by permutations %.2f %%, by the normal approximation %.2f %%\n", c + 1,
                    permutationRejections[c] / 20.0, normalRejections[c] / 20.0);
        EXPECT_GE(permutationRejections[c], 76) << "class " << c + 1;
        EXPECT_LE(permutationRejections[c], 126) << "class " << c + 1;
    }
}

}  // namespace

namespace {

// --prune against ape's drop.tip: a tree of 30 tips (rooted, and unrooted)
// whose 10 tips not in the data are dropped gives the CSV of the tree that
// drop.tip leaves. Lengths are quarters, so both sides add them exactly.
TEST(TreeStudy, PruneGivesTheStudyOfTheTreeDropTipLeaves) {
    ScratchFolder folder;
    // For each name the script writes the full tree, the tree left by drop.tip, and a CSV. The
    // trait values are simulated on the pruned tree, so the header names the 20 tips kept. t()
    // turns the four replicates into rows, one column per tip, and row.names = FALSE keeps a
    // column of row numbers out of the data.
    const std::string script =
        "suppressPackageStartupMessages(library(ape)); out <- commandArgs(trailingOnly = TRUE)[1]\n"
        "set.seed(11)\n"
        "for (name in c('rooted', 'unrooted')) {\n"
        "  tree <- rtree(30, rooted = name == 'rooted')\n"
        "  tree$edge.length <- sample(1:12, nrow(tree$edge), replace = TRUE) / 4\n"
        "  write.tree(tree, file.path(out, paste0(name, '.nwk')))\n"
        "  pruned <- drop.tip(tree, sample(tree$tip.label, 10))\n"
        "  write.tree(pruned, file.path(out, paste0(name, '-pruned.nwk')))\n"
        "  values <- t(replicate(4, rTraitCont(pruned)))\n"
        "  write.csv(values, file.path(out, paste0(name, '.csv')), row.names = FALSE)\n"
        "}\n";
    RedirectedRun run;
    // Needs Rscript at this path with the ape package installed. The folder follows the script as
    // its first trailing argument, which commandArgs hands to it as out.
    run.program = "/usr/bin/Rscript";
    run.arguments = {"-e", script, folder.path};
    run.timeout = Milliseconds(120000);
    const RedirectedResult r = runRedirected(run);
    ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;
    for (const std::string name : {"rooted", "unrooted"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> study = {"--data", name + ".csv", "--limits", "0,1,2,3,4,6,8,12,30", "--csv",
                                                "-"};
        // --prune stands at index 3, where it is erased further down for the refusal; keep the two
        // in step.
        std::vector<std::string> pruning = {"analyse", "--tree", name + ".nwk", "--prune"};
        std::vector<std::string> pruned = {"analyse", "--tree", name + "-pruned.nwk"};
        pruning.insert(pruning.end(), study.begin(), study.end());
        pruned.insert(pruned.end(), study.begin(), study.end());
        const RedirectedResult ours = runCompanion(folder, pruning);
        const RedirectedResult ape = runCompanion(folder, pruned);
        ASSERT_EQ(ours.exitStatus, 0) << ours.errorOutput;
        ASSERT_EQ(ape.exitStatus, 0) << ape.errorOutput;
        EXPECT_EQ(ours.output, ape.output);
        // The report of the pruning, then the same report of the classes as for the pruned tree.
        EXPECT_EQ(ours.errorOutput,
                  "vardelm analyse: --prune dropped 10 of the tree's 30 tips, which the data does "
                  "not name\n" +
                      ape.errorOutput);
        // classes shows the classes of the pruned tree.
        const RedirectedResult ourClasses = runCompanion(
            folder, {"classes", "--tree", name + ".nwk", "--prune", "--data", name + ".csv", "--equal-pairs", "5"});
        // The pruned tree needs no --data: its tips are already those of the study. In the run
        // before it, --data serves to tell which tips to keep.
        const RedirectedResult apeClasses =
            runCompanion(folder, {"classes", "--tree", name + "-pruned.nwk", "--equal-pairs", "5"});
        ASSERT_EQ(ourClasses.exitStatus, 0) << ourClasses.errorOutput;
        EXPECT_EQ(ourClasses.output, apeClasses.output);
        EXPECT_EQ(ourClasses.errorOutput,
                  "vardelm classes: --prune dropped 10 of the tree's 30 tips, which the data does not name\n" +
                      apeClasses.errorOutput);
        // Without --prune the extra tips are refused.
        pruning.erase(pruning.begin() + 3);
        EXPECT_NE(runCompanion(folder, pruning).errorOutput.find("'s header lacks the tree's species"),
                  std::string::npos);
    }
    // Here the whole error text is compared, not a part of it. The files d.txt and n.txt do not
    // exist in this folder, so the second case also shows that --prune without --tree is refused
    // before they are missed.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } refusals[] = {
        {{"analyse", "--tree", "rooted.nwk", "--prune", "--data", "extra.csv", "--limits", "0,30", "--csv", "-"},
         "vardelm analyse: extra.csv's header names \"Nemo\", not in the tree\n"},
        {{"analyse", "--dist", "d.txt", "--names", "n.txt", "--prune", "--data", "extra.csv", "--limits", "0,30",
          "--csv", "-"},
         "vardelm analyse: --prune needs a --tree to prune\n"},
        {{"classes", "--tree", "rooted.nwk", "--prune", "--data", "extra.csv", "--limits", "0,30"},
         "vardelm classes: extra.csv's header names \"Nemo\", not in the tree\n"},
        {{"classes", "--tree", "rooted.nwk", "--prune", "--limits", "0,30"},
         "vardelm classes: --prune and --data go together: the tree is pruned to the species of --data\n"},
    };
    const std::string header = linesOf(folder.read("rooted.csv")).front();
    // The extra species gets a value as well, so the row is as long as the header and the unknown
    // name is what remains to be refused. Pruning drops tips of the tree that the data lacks, not
    // columns that the tree lacks.
    folder.write("extra.csv", header + ",Nemo\n" + linesOf(folder.read("rooted.csv"))[1] + ",1\n");
    for (const auto& c : refusals) {
        const RedirectedResult refused = runCompanion(folder, c.arguments);
        EXPECT_NE(refused.exitStatus, 0);
        EXPECT_EQ(refused.errorOutput, c.message);
        EXPECT_TRUE(refused.output.empty());
    }
}

}  // namespace
