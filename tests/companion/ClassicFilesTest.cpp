// `vardelm analyse --stats --corr` against VARDELM2.EXE run in batch on the
// same random cases: the two classic files byte for byte, and the same
// failure (its number as the exit status, and the same files left) where
// the classic run stops: an empty class, constant values, too few species.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "CompanionRun.h"

namespace {

using companion::runCompanion;

struct ClassicCase {
    std::size_t species, simulations;
    std::vector<std::string> limits;  // as typed
    std::string data, dist;
};

std::string number(std::mt19937_64& random, double low, double high, int decimals) {
    std::uniform_real_distribution<double> u(low, high);
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(decimals);
    text << u(random);
    return text.str();
}

ClassicCase randomCase(std::mt19937_64& random, const int index) {
    ClassicCase c;
    std::uniform_int_distribution<std::size_t> species(4, 40), simulations(1, 6), classes(1, 7);
    c.species = index % 13 == 12 ? 3 : species(random);  // too few species: failure 11
    c.simulations = simulations(random);
    const std::size_t k = classes(random);
    // Limits from 0 to past the longest distance; now and then one that
    // leaves a class empty, and the reply forms the dialogue takes.
    double limit = 0;
    c.limits.push_back(index % 7 == 3 ? "-0.5" : "0");
    for (std::size_t j = 1; j <= k; ++j) {
        limit += 2.0 / static_cast<double>(k);
        c.limits.push_back(j == k ? "2.5" : number(random, limit - 0.05, limit + 0.05, 3));
    }
    if (index % 9 == 4) c.limits.back() = "&H3";
    if (index % 11 == 5) c.limits[1] = c.limits[0];  // an empty first class
    std::ostringstream dist;
    for (std::size_t a = 0; a < c.species; ++a) {
        for (std::size_t b = 0; b < c.species; ++b) dist << (b ? " " : "") << number(random, 0.01, 2.0, 4);
        dist << "\r\n";
    }
    c.dist = dist.str();
    std::ostringstream data;
    const bool wide = index % 5 == 2;  // values whose z fields widen
    for (std::size_t s = 0; s < c.simulations; ++s) {
        for (std::size_t a = 0; a < c.species; ++a) {
            const bool constant = index % 17 == 8;
            data << (a ? (index % 3 == 0 ? "," : " ") : "")
                 << (constant ? std::string("4.25") : number(random, -50, wide ? 5000 : 50, index % 4 + 1));
        }
        data << "\r\n";
    }
    c.data = data.str();
    return c;
}

TEST(ClassicFiles, ByteForByteAsTheClassicRun) {
    ScratchFolder folder;
    std::mt19937_64 random(1322);
    int failures = 0;
    for (int index = 0; index < 48; ++index) {
        const ClassicCase c = randomCase(random, index);
        SCOPED_TRACE("case " + std::to_string(index));
        const std::string sub = "C" + std::to_string(index);
        std::filesystem::create_directory(folder.file(sub));
        folder.write(sub + "/DATA.TXT", c.data);
        folder.write(sub + "/DIST.TXT", c.dist);
        std::string answers = sub + "/DATA.TXT\r\n" + sub + "/DIST.TXT\r\n" + sub + "/MORAN.TXT\r\n" + sub +
                              "/CORREL.TXT\r\n" + std::to_string(c.simulations) + "\r\n" + std::to_string(c.species) +
                              "\r\n" + std::to_string(c.limits.size() - 1) + "\r\n";
        std::string limits;
        for (const std::string& l : c.limits) {
            answers += l + "\r\n";
            limits += (limits.empty() ? "" : ",") + l;
        }
        answers += "N\r\n";
        RedirectedRun classic;
        classic.program = VARDELM_BINARY;
        classic.workingDirectory = folder.path;
        classic.input = answers;
        const RedirectedResult expected = runRedirected(classic);
        const RedirectedResult ours =
            runCompanion(folder, {"analyse", "--data", sub + "/DATA.TXT", "--dist", sub + "/DIST.TXT", "--species",
                                  std::to_string(c.species), "--simulations", std::to_string(c.simulations), "--limits",
                                  limits, "--classic", "--csv", sub + "/out.csv", "--stats", sub + "/moran.txt",
                                  "--corr", sub + "/correl.txt"});
        EXPECT_EQ(ours.exitStatus, expected.exitStatus) << ours.errorOutput << expected.output;
        if (expected.exitStatus != 0) ++failures;
        for (const auto& [theirs, mine] : {std::pair{"MORAN.TXT", "moran.txt"}, {"CORREL.TXT", "correl.txt"}}) {
            const bool exists = folder.exists(sub + "/" + theirs);
            ASSERT_EQ(folder.exists(sub + "/" + mine), exists) << mine;
            if (exists) {
                EXPECT_EQ(folder.read(sub + "/" + mine), folder.read(sub + "/" + theirs)) << mine;
            }
        }
    }
    // The table must reach the failures as well as the regular runs.
    EXPECT_GE(failures, 5);
    EXPECT_LE(failures, 30);
}

}  // namespace
