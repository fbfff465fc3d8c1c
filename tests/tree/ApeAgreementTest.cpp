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

#include "input/InputFixtures.h"
#include "support/RedirectedRun.h"
#include "companion/files/SpeciesNames.h"
#include "companion/tree/PatristicDistances.h"
#include "companion/tree/TreeFile.h"

namespace {

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

std::vector<double> readDoubles(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<double> values(bytes.size() / sizeof(double));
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
    ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;

    const char* cases[] = {
        "rooted_10",     "unrooted_57",       "coalescent_200", "polytomies_500", "unrooted_polytomies_1000",
        "unrooted_2000", "nexus_translate_40"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        const Tree tree = readTreeFile(folder / (std::string(name) + ".tree"));
        const std::vector<std::string> apeNames = readLines(folder / (std::string(name) + ".names"));
        ASSERT_EQ(tree.tipNames.size(), apeNames.size());
        for (std::size_t t = 0; t < apeNames.size(); ++t)
            ASSERT_EQ(speciesKey(tree.tipNames[t]), speciesKey(apeNames[t]));

        const DistanceMatrix d = patristicDistances(tree);
        const std::vector<double> expected = readDoubles(folder / (std::string(name) + ".bin"));
        ASSERT_EQ(expected.size(), d.values.size());
        double worst = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const double scale = std::max(std::fabs(expected[i]), 1e-300);
            if (expected[i] == 0) {
                ASSERT_EQ(d.values[i], 0.0) << i;
                continue;
            }
            worst = std::max(worst, std::fabs(d.values[i] - expected[i]) / scale);
        }
        std::cout << name << ": largest relative difference " << worst << "\n";
        EXPECT_LE(worst, 1e-6);
    }
}

}  // namespace
