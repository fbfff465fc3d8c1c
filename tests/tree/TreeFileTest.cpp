// Trees read from Newick and NEXUS files: tips in the order written, branch
// lengths summed into patristic distances worked out by hand, and the trees
// that cannot give distances refused with what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/InputFixtures.h"
#include "companion/tree/PatristicDistances.h"
#include "companion/tree/TreeFile.h"

namespace {

const std::string kFixtures = std::string(VARDELM_SOURCE_DIR) + "/tests/tree/fixtures/";

struct HandCase {
    const char* file;
    std::vector<std::string> tips;
    std::vector<std::vector<double>> upper;  // distances above the diagonal, row by row
};

TEST(TreeFile, TipsInWrittenOrderAndDistancesByHand) {
    const HandCase cases[] = {
        // Quoted names (a doubled quote inside), an underscore for a blank,
        // comments, a polytomy, an inner node label and an exponent.
        {"hominids.nwk",
         {"Homo sapiens", "Pan troglodytes", "Gorilla's", "Pongo"},
         {{0.35, 0.45, 0.3}, {0.5, 0.35}, {0.45}}},
        // TAXA block and TRANSLATE table in different orders, a quoted name,
        // an unrooted tree with a basal trifurcation and a comment on a node.
        {"translate.nex",
         {"Delta", "Alpha beta", "Gamma", "Epsilon x", "Zeta"},
         {{3.5, 3.25, 2.5, 4.5}, {0.75, 4, 6}, {3.75, 5.75}, {4}}},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.file);
        const Tree tree = readTreeFile(kFixtures + c.file);
        EXPECT_EQ(tree.tipNames, c.tips);
        const DistanceMatrix d = patristicDistances(tree);
        ASSERT_EQ(d.species, c.tips.size());
        for (std::size_t a = 0; a < d.species; ++a) {
            EXPECT_EQ(d.at(a, a), 0.0);
            for (std::size_t b = a + 1; b < d.species; ++b) {
                EXPECT_NEAR(d.at(a, b), c.upper[a][b - a - 1], 1e-15) << a << "," << b;
                EXPECT_EQ(d.at(a, b), d.at(b, a));
            }
        }
    }
}

TEST(TreeFile, NewickNamesThatAreNumbersStayNames) {
    // Simulated trees often name their tips 1 .. n; a Newick tree has no taxon numbers.
    const Tree tree = parseTree("((3:1,1:2):1,2:3);", "t.tree");
    EXPECT_EQ(tree.tipNames, (std::vector<std::string>{"3", "1", "2"}));
    const DistanceMatrix d = patristicDistances(tree);
    EXPECT_EQ(d.at(0, 1), 3.0);
    EXPECT_EQ(d.at(0, 2), 5.0);
    EXPECT_EQ(d.at(1, 2), 6.0);
}

TEST(TreeFile, ReorderedMatrixFollowsTheGivenOrder) {
    const DistanceMatrix d = patristicDistances(readTreeFile(kFixtures + "hominids.nwk"));
    const DistanceMatrix r = reorderedDistances(d, {3, 0, 2, 1});  // Pongo, Homo, Gorilla, Pan
    EXPECT_NEAR(r.at(0, 1), 0.3, 1e-15);
    EXPECT_NEAR(r.at(0, 3), 0.35, 1e-15);
    EXPECT_NEAR(r.at(2, 3), 0.5, 1e-15);
    EXPECT_EQ(r.at(1, 1), 0.0);
}

TEST(TreeFile, RefusesTreesThatGiveNoDistances) {
    const struct {
        const char* text;
        const char* message;  // a part of the message
    } cases[] = {
        {"(A,(B,C));", "t.tree: the tree has no branch lengths"},
        {"(A:1,(B,C:1):4);", "the branch above species B has no length"},
        {"(A:1,(B:1,C:1));", "the branch above the clade of "},
        {"(A:1,(B:2,A:3):4);", "the token A) has already been encountered"},
        {"(A:1,B:2);\n(A:1,B:3);\n", "t.tree: holds 2 trees"},
        {"#NEXUS\nBEGIN TAXA; DIMENSIONS NTAX=2; TAXLABELS A B; END;\n", "t.tree: holds no tree"},
        {"(A:1,(B:2,C:3):4;", "t.tree:"},
        {"#NEXUS\nBEGIN TREES; TREE t = (A:1,(B:2,'C:3):4); END;\n", "t.tree:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseTree(c.text, "t.tree");
            ADD_FAILURE() << "accepted";
        } catch (const TreeFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    try {
        readTreeFile("/nonexistent/folder/t.tree");
        ADD_FAILURE() << "accepted";
    } catch (const TreeFileError& error) {
        EXPECT_STREQ(error.what(), "/nonexistent/folder/t.tree: cannot be opened");
    }
}

}  // namespace
