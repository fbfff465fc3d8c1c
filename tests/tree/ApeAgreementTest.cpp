// Patristic distances against R's ape::cophenetic on random trees of 10 to
// 2,000 tips, rooted and unrooted, with polytomies, and on a NEXUS file with
// a TRANSLATE block, all made by tests/tree/random_trees.R at test time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "companion/files/SpeciesNames.h"
#include "companion/tree/PatristicDistances.h"
#include "companion/tree/TreeFile.h"
#include "input/InputFixtures.h"
#include "support/RedirectedRun.h"

namespace {

// A file that cannot be opened gives no lines, which shows up in the callers' checks of the count.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

std::vector<double> readDoubles(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The file is taken as bare doubles in this machine's byte order, with no header: 800 bytes
    // make 100 values. Bytes left over after the last whole double are dropped by the division.
    std::vector<double> values(bytes.size() / sizeof(double));
    // Copied rather than cast, since the string's bytes need not be aligned for doubles.
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
    return values;
}

TEST(ApeAgreement, DistancesEqualCopheneticToOneMillionth) {
    ScratchFolder folder;
    RedirectedRun run;
    run.program = "/usr/bin/Rscript";
    run.arguments = {std::string(VARDELM_SOURCE_DIR) + "/tests/tree/random_trees.R", folder.path};
    run.timeout = Milliseconds(300000);
    const RedirectedResult r = runRedirected(run);
    // Stops here with R's own error text, since without the script's output there is nothing to
    // compare.
    ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;

    const char* cases[] = {
        "rooted_10",     "unrooted_57",       "coalescent_200", "polytomies_500", "unrooted_polytomies_1000",
        "unrooted_2000", "nexus_translate_40"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        const Tree tree = readTreeFile(folder / (std::string(name) + ".tree"));
        const std::vector<std::string> apeNames = readLines(folder / (std::string(name) + ".names"));
        ASSERT_EQ(tree.tipNames.size(), apeNames.size());
        // The matrices are compared entry by entry below, so the tips must stand in the same order
        // in both. Keys are compared, so a blank and an underscore count as equal.
        for (std::size_t t = 0; t < apeNames.size(); ++t)
            ASSERT_EQ(speciesKey(tree.tipNames[t]), speciesKey(apeNames[t]));

        const DistanceMatrix d = patristicDistances(tree);
        const std::vector<double> expected = readDoubles(folder / (std::string(name) + ".bin"));
        // Must hold before the loop, which uses one index for both arrays.
        ASSERT_EQ(expected.size(), d.values.size());
        double worst = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const double scale = std::max(std::fabs(expected[i]), 1e-300);
            // A relative difference has no meaning against zero, so a zero distance, such as a
            // tip's to itself, must be met exactly. These entries never reach the division.
            if (expected[i] == 0) {
                ASSERT_EQ(d.values[i], 0.0) << i;
                continue;
            }
            // Keeps one figure per tree instead of one failure per pair: 2.000001 against 2 is a
            // difference of 5e-7, within the limit.
            worst = std::max(worst, std::fabs(d.values[i] - expected[i]) / scale);
        }
        std::cout << name << ": largest relative difference " << worst << "\n";
        EXPECT_LE(worst, 1e-6);
    }
}

}  // namespace

namespace {

// Names with blanks, underscores and apostrophes, and ape's bird.orders, as
// ape's write.tree and write.nexus write them: each read back as the name
// ape was given, an underscore standing for a blank.
TEST(ApeAgreement, NamesAsApeWritesThem) {
    ScratchFolder folder;
    // For each of two trees the script writes one Newick file, two NEXUS files and the labels R
    // holds, one per line. The labels are the reference for all three tree files.
    const std::string script =
        "suppressPackageStartupMessages(library(ape)); out <- commandArgs(trailingOnly = TRUE)[1]\n"
        "set.seed(7); t <- rtree(6)\n"
        "t$tip.label <- c(\"Gorilla's x\", 'c d', 'e_f', 'Homo sapiens sapiens', 'a-b.c', \"x'y'z\")\n"
        "data(bird.orders)\n"
        "for (case in list(list('mixed', t), list('birds', bird.orders))) {\n"
        "  name <- case[[1]]; tree <- case[[2]]\n"
        "  write.tree(tree, file.path(out, paste0(name, '.nwk')))\n"
        "  write.nexus(tree, file = file.path(out, paste0(name, '.nex')))\n"
        "  write.nexus(tree, file = file.path(out, paste0(name, '-plain.nex')), translate = FALSE)\n"
        "  writeLines(tree$tip.label, file.path(out, paste0(name, '.names')))\n"
        "}\n";
    RedirectedRun run;
    run.program = "/usr/bin/Rscript";
    // Arguments after the expression reach the script through commandArgs, so the folder becomes
    // its variable out.
    run.arguments = {"-e", script, folder.path};
    run.timeout = Milliseconds(120000);
    const RedirectedResult r = runRedirected(run);
    ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;
    for (const char* name : {"mixed", "birds"}) {
        std::vector<std::string> expected;
        // The keys are expected, not the raw labels: ape writes a blank as an underscore, so 'e_f'
        // and 'c d' can only come back as "e f" and "c d".
        for (const std::string& label : readLines(folder / (std::string(name) + ".names")))
            expected.push_back(speciesKey(label));
        // Guards against a names file that is missing or cut short; bird.orders has 23 tips.
        ASSERT_EQ(expected.size(), std::string(name) == "birds" ? 23u : 6u);
        // The ".nex" form numbers its tips through a TRANSLATE table, while "-plain.nex" puts the
        // names in the tree itself.
        for (const char* form : {".nwk", ".nex", "-plain.nex"}) {
            SCOPED_TRACE(std::string(name) + form);
            EXPECT_EQ(readTreeFile(folder / (std::string(name) + form)).tipNames, expected);
        }
    }
}

}  // namespace
