// Studies on a tree, run as a user runs them: `vardelm distances` on tree files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CompanionRun.h"

namespace {

using companion::linesOf;
using companion::runCompanion;

const std::string kFixtures = std::string(VARDELM_SOURCE_DIR) + "/tests/tree/fixtures/";

// The species of translate.nex in its tip order and their distances, worked by hand.
const char* kTranslateMatrix =
    "0 3.5 3.25 2.5 4.5\n3.5 0 0.75 4 6\n3.25 0.75 0 3.75 5.75\n2.5 4 3.75 0 4\n4.5 6 5.75 4 0\n";
const char* kTranslateNames = "Delta\nAlpha beta\nGamma\nEpsilon x\nZeta\n";

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(TreeStudy, DistancesOfATreeInTipOrderOrInListOrder) {
    ScratchFolder folder;
    const std::string tree = kFixtures + "translate.nex";
    const RedirectedResult plain = runCompanion(folder, {"distances", tree, "--names-out", "names.txt"});
    ASSERT_EQ(plain.exitStatus, 0) << plain.errorOutput;
    EXPECT_EQ(plain.output, kTranslateMatrix);
    EXPECT_EQ(folder.read("names.txt"), kTranslateNames);

    const RedirectedResult piped = runCompanion(folder, {"distances", "-", "--out", "d.txt"}, readFile(tree));
    ASSERT_EQ(piped.exitStatus, 0) << piped.errorOutput;
    EXPECT_TRUE(piped.output.empty());
    EXPECT_EQ(folder.read("d.txt"), kTranslateMatrix);

    // A list naming the species in another order, with an underscore for a blank.
    folder.write("order.txt", "Zeta\r\nAlpha_beta\r\n  Gamma\r\nDelta\r\nEpsilon_x\r\n\r\n");
    const RedirectedResult ordered =
        runCompanion(folder, {"distances", tree, "--order", "order.txt", "--names-out", "names2.txt"});
    ASSERT_EQ(ordered.exitStatus, 0) << ordered.errorOutput;
    EXPECT_EQ(ordered.output,
              "0 6 5.75 4.5 4\n6 0 0.75 3.5 4\n5.75 0.75 0 3.25 3.75\n4.5 3.5 3.25 0 2.5\n4 4 3.75 2.5 0\n");
    EXPECT_EQ(folder.read("names2.txt"), "Zeta\nAlpha beta\nGamma\nDelta\nEpsilon x\n");
}

TEST(TreeStudy, DistancesRefusalsNameWhatIsWrong) {
    ScratchFolder folder;
    folder.write("nolengths.nwk", "((A,B),C);\n");
    folder.write("twice.nwk", "((A:1,B:1):1,A:2);\n");
    folder.write("ok.nwk", "((A:1,B:1):1,C:2);\n");
    folder.write("short.txt", "A\nB\n");
    folder.write("long.txt", "A\nB\nC\nD\n");
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"distances", "nolengths.nwk", "--out", "out.txt"}, "nolengths.nwk: the tree has no branch lengths"},
        {{"distances", "twice.nwk", "--out", "out.txt"}, "(coded by the token A) has already been encountered"},
        {{"distances", "ok.nwk", "--order", "short.txt", "--out", "out.txt"},
         "the tree names \"C\", not in the order list"},
        {{"distances", "ok.nwk", "--order", "long.txt", "--out", "out.txt"},
         "the tree lacks the order list's species \"D\""},
        {{"distances", "missing.nwk", "--out", "out.txt"}, "missing.nwk: cannot be opened"},
        {{"distances", "--out", "out.txt"}, "TREE is required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const RedirectedResult r = runCompanion(folder, c.arguments);
        EXPECT_NE(r.exitStatus, 0);
        EXPECT_NE(r.errorOutput.find(c.message), std::string::npos) << r.errorOutput;
        EXPECT_FALSE(folder.exists("out.txt"));
    }
}

}  // namespace
