// Trees read from Newick and NEXUS files: tips in the order written, branch
// lengths summed into patristic distances worked out by hand, and the trees
// that cannot give distances refused with what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companion/tree/PatristicDistances.h"
#include "companion/tree/TreeFile.h"
#include "input/InputFixtures.h"
#include "support/ScratchFolder.h"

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

TEST(TreeFile, NamesAndLengthsInTheFormsFilesUse) {
    const struct {
        const char* text;
        std::vector<std::string> tips;
        double firstTwoApart;  // the distance of the first two tips, by hand
    } cases[] = {
        // A byte order mark, CR LF line ends and nested comments.
        {"\xEF\xBB\xBF[a [nested] comment]\r\n(A:1,\r\nB:2);\r\n", {"A", "B"}, 3},
        // Names as ape writes them: an apostrophe inside an unquoted name, blanks as underscores.
        {"((Gorilla's_x:1,c_d:1):1,e_f:1);", {"Gorilla's x", "c d", "e f"}, 2},
        // Quoted names are kept as written, underscores and blanks and all.
        {"('a_b':1,'  c '''' d':0.5);", {"a_b", "  c '' d"}, 1.5},
        // Lengths beyond single precision, exponents, a sign, an inner label,
        // the root's own length and a trifurcating root.
        {"(A:1e39,B:+1E39,(C:0.5,D:0)inner:2.5e-1):7;", {"A", "B", "C", "D"}, 2e39},
        // A node of one child, blanks around names and lengths.
        {"( ( A : 1 ) : 2 , B : 3 ) ;", {"A", "B"}, 6},
        // NEXUS as ape writes it: blanks inside names of TAXLABELS and TRANSLATE.
        {"#NEXUS\n[R-package APE]\n\nBEGIN TAXA;\n\tDIMENSIONS NTAX = 3;\n\tTAXLABELS\n\t\tGorilla's x\n\t\tc d\n"
         "\t\te_f\n\t;\nEND;\nBEGIN TREES;\n\tTRANSLATE\n\t\t1\tGorilla's x,\n\t\t2\tc d,\n\t\t3\te_f\n\t;\n"
         "\tTREE * UNTITLED = [&R] ((1:1,2:1):1,3:1);\nEND;\n",
         {"Gorilla's x", "c d", "e f"},
         2},
        // NEXUS naming its tips by the numbers of the TAXA block, with a
        // block of another kind and a tree without a name.
        {"#nexus\nbegin data; format datatype=dna; matrix A ACGT; end;\n"
         "begin taxa; dimensions ntax=2; taxlabels 'Homo sapiens' Pan_troglodytes; end;\n"
         "begin trees; utree = [&U] (2:0.25,1:0.5); endblock;\n",
         {"Pan troglodytes", "Homo sapiens"},
         0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Tree tree = parseTree(c.text, "t.tree");
        EXPECT_EQ(tree.tipNames, c.tips);
        const DistanceMatrix d = patristicDistances(tree);
        EXPECT_EQ(d.at(0, 1), c.firstTwoApart);
    }
}

TEST(TreeFile, RefusalsSayWhatIsWrongAndWhere) {
    const struct {
        const char* text;
        const char* message;  // the whole message
    } cases[] = {
        {"(A,(B,C));", "t.tree: the tree has no branch lengths"},
        {"(A:1,(B,C:1):4);", "t.tree: the branch above species B has no length"},
        {"(A:1,(B:1,C:1));", "t.tree: the branch above the clade of B and 1 more has no length"},
        {"(A:1,(B:2,A:3):4);", "t.tree:1:11: the tree names species \"A\" twice"},
        // The first fault in the text is the one named, a name given twice or another.
        {"(A:1,A:2,B:x);", "t.tree:1:6: the tree names species \"A\" twice"},
        {"(A:x,A:2,B:1);", "t.tree:1:4: the length of the branch above species A, \"x\", is no number"},
        {"(A:1,B:2);\n(A:1,B:3);\n", "t.tree: holds 2 trees; give a file of one tree"},
        {"#NEXUS\nBEGIN TAXA; DIMENSIONS NTAX=2; TAXLABELS A B; END;\n", "t.tree: holds no tree"},
        {"", "t.tree: is empty; it holds no tree"},
        {"\xEF\xBB\xBF \n", "t.tree: is empty; it holds no tree"},
        {"[only a comment]\n", "t.tree: holds no tree"},
        // Syntax: the line and column, and the text met there.
        {"(A:1,(B:2,C:3):4)", "t.tree:1:18: the tree that starts at 1:1 does not end with ';'"},
        {"(A:1,(B:2,C:3):4;", "t.tree:1:17: found \";\" where 1 '(' is still open"},
        {"((A:1,\n(B:2,C:3)", "t.tree:2:10: found the end of the file where 2 '(' are still open"},
        {"(A:1,B:2)1:;", "t.tree:1:12: the branch above the clade of A and 1 more has no length after ':' but \";\""},
        {"(A:1,B:2));", "t.tree:1:10: a ')' that closes no '('"},
        {"(A:1,B:2),C:1;", "t.tree:1:10: a ',' outside the brackets of the tree"},
        {"(:1,B:2);", "t.tree:1:2: a species name is missing before \":1,B:2);\""},
        {"(A:1 B:2,C:1);", "t.tree:1:6: expected ',', ')', ':' or ';' after a node, found \"B:2,C:1);\""},
        {"(A:1,'B:2,C:1);", "t.tree:1:6: the name opened here by a quote (') is never closed"},
        {"(A:1,B:2)[&R;", "t.tree:1:10: the comment opened here by '[' is never closed"},
        {"#NEXUS\nBEGIN TREES; TREE t = (A:1,(B:2,'C:3):4); END;\n",
         "t.tree:2:33: the name opened here by a quote (') is never closed"},
        {"#NEXUS\nBEGIN TAXA; DIMENSIONS NTAX=3; TAXLABELS A B; END;",
         "t.tree:2:32: TAXLABELS gives 2 labels, but NTAX is 3"},
        {"#NEXUS\nBEGIN TAXA; TAXLABELS A '' B; END;", "t.tree:2:25: TAXLABELS gives an empty name"},
        {"#NEXUS\nBEGIN TREES; TREE t (A:1,B:1);\nEND;",
         "t.tree:2:21: expected '=' after the tree's name, found \"(A:1,B:1);\""},
        // Branch lengths must be finite, non-negative numbers of double precision.
        {"(A:1e400,B:1);",
         "t.tree:1:4: the branch above species A has length 1e400, beyond the range of double precision numbers"},
        {"(A:1,\n  B:-1);",
         "t.tree:2:5: the branch above species B has length -1; branch lengths must not be negative"},
        {"((A:1,B:1):-0.5,C:1);",
         "t.tree:1:12: the branch above the clade of A and 1 more has length -0.5; branch lengths must not be "
         "negative"},
        {"(A:1,B:inf);", "t.tree:1:8: the length of the branch above species B, \"inf\", is no number"},
        {"(A:1,B:nan);", "t.tree:1:8: the length of the branch above species B, \"nan\", is no number"},
        {"(A:1,B:0x1p3);", "t.tree:1:8: the length of the branch above species B, \"0x1p3\", is no number"},
        // A decimal comma makes a tip of the digits after it.
        {"(A:1,B:1,5);", "t.tree: the branch above species 5 has no length"},
        {"((A:1e308,B:1):1e308,C:1);",
         "t.tree: the path from the root to species A is too long for its distances to fit double precision numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseTree(c.text, "t.tree");
            ADD_FAILURE() << "accepted";
        } catch (const TreeFileError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(TreeFile, FilesThatCannotBeReadAreNamed) {
    ScratchFolder folder;
    folder.makeFolder("trees");
    folder.write("empty.nwk", "");
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"/nonexistent/folder/t.tree", "/nonexistent/folder/t.tree: cannot be opened (No such file or directory)"},
        {folder / "trees", folder / "trees" + ": is a folder, not a tree file"},
        {folder / "empty.nwk", folder / "empty.nwk" + ": is empty; it holds no tree"},
        // Opened, but every read fails, even for the superuser.
        {"/proc/self/mem", "/proc/self/mem: cannot be read (Input/output error)"},
    };
    for (const auto& c : cases) {
        try {
            readTreeFile(c.path);
            ADD_FAILURE() << c.path << " accepted";
        } catch (const TreeFileError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// A caterpillar of a million tips, each tip one node deeper than the last:
// read without recursion.
TEST(TreeFile, MillionTipCaterpillar) {
    constexpr std::size_t kTips = 1000000;
    std::string text;
    text.reserve(kTips * 16);
    for (std::size_t t = 1; t < kTips; ++t) text += "(t" + std::to_string(t) + ":1,";
    text += "t" + std::to_string(kTips) + ":1";
    for (std::size_t t = 1; t < kTips; ++t) text += "):1";
    text += ";";
    const Tree tree = parseTree(text, "caterpillar.nwk");
    ASSERT_EQ(tree.tipNames.size(), kTips);
    EXPECT_EQ(tree.parent.size(), 2 * kTips - 1);
    EXPECT_EQ(tree.tipNames.back(), "t1000000");
    // The last tip hangs below all kTips - 1 inner nodes.
    std::size_t depth = 0;
    double length = 0;
    for (std::size_t v = tree.tipNode.back(); tree.parent[v] != kNoParent; v = tree.parent[v]) {
        ++depth;
        length += tree.branchLength[v];
    }
    EXPECT_EQ(depth, kTips - 1);
    EXPECT_EQ(length, static_cast<double>(kTips - 1));
}

}  // namespace
