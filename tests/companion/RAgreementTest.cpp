// The CSV of `vardelm analyse` against spdep's moran.test in R (binary
// weights from each class, randomisation, adjust.n = FALSE, each of the
// three alternatives) on generated studies: I, E(I), SD, z and p to 1e-9
// relative, or 1e-12 absolute near zero. Distances are multiples of 1/8.
// One R process serves a whole table of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "CompanionRun.h"
#include "companion/study/StudyCsv.h"

namespace {

using companion::linesOf;
using companion::runCompanion;

// Loading the library is the probe: the shell's status is nonzero when Rscript is missing and also
// when spdep fails to load. The result is not kept, so every test that asks starts R once more.
bool rIsAvailable() { return std::system("Rscript -e 'suppressMessages(library(spdep))' >/dev/null 2>&1") == 0; }

// R is installed by scripts/install-deps.sh in CI, where its absence is a
// failure; elsewhere the test is skipped with a message.
#define REQUIRE_R()                                                                         \
    do {                                                                                    \
        if (!rIsAvailable()) {                                                              \
            const char* ci = std::getenv("CI");                                             \
            if (ci && std::string(ci) == "true") FAIL() << "Rscript with spdep is missing"; \
            GTEST_SKIP() << "Rscript with spdep is not installed: R agreement not checked"; \
        }                                                                                   \
    } while (false)

// One generated study, filled by position in the table of cases, so the order of the fields
// matters. The alternative stands last with a default, which lets a two-sided case leave it out.
struct StudyCase {
    const char* name;
    std::size_t species;
    std::size_t simulations;
    // Ascending bounds that neighbouring classes share: k + 1 limits make k classes, so {0, 0.3,
    // 0.6, 2} makes three.
    std::vector<double> limits;  // typed
    // Ties draws whole numbers from 0 to 3, so among ten species some values must repeat; the
    // other two kinds draw from continuous distributions.
    enum Values { Normal, Skewed, Ties } values;
    // With 8 the distances run from 0.125 to 1, with 20 up to 2.5. A last limit below the largest
    // distance leaves the farther pairs outside all classes, as the large study does.
    int distinctDistances;  // distances are 1/8 to this many eighths
    const char* alternative = "two-sided";
};

struct Generated {
    std::string dist, data;
};

// The generator is shared by the whole table and moves on with each draw. Adding, resizing or
// reordering a case therefore changes the data of the cases after it.
Generated generate(const StudyCase& c, std::mt19937_64& random) {
    const std::size_t n = c.species;
    // Whole eighths, symmetric with a zero diagonal. They are divided by 8 only when written, and
    // such a quotient is exact both in binary and in a few decimal digits, so 31 becomes 3.875 and
    // no reader can round a pair across a limit.
    std::vector<int> d(n * n, 0);
    std::uniform_int_distribution<int> eighths(1, c.distinctDistances);
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) d[a * n + b] = d[b * n + a] = eighths(random);
    std::ostringstream dist;
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) dist << (b ? " " : "") << d[a * n + b] / 8.0;
        dist << "\r\n";
    }
    std::ostringstream data;
    // Seventeen significant digits bring a double back unchanged from its text, so the companion
    // and R start from the same values. With fewer digits the comparison to 1e-9 would also
    // measure rounding.
    data.precision(17);
    std::normal_distribution<double> normal(10, 2);
    std::exponential_distribution<double> exponential(0.5);
    std::uniform_int_distribution<int> small(0, 3);
    for (std::size_t s = 0; s < c.simulations; ++s) {
        for (std::size_t a = 0; a < n; ++a) {
            const double v = c.values == StudyCase::Normal   ? normal(random)
                             : c.values == StudyCase::Skewed ? exponential(random)
                                                             : small(random);
            data << (a ? " " : "") << v;
        }
        data << "\r\n";
    }
    return {dist.str(), data.str()};
}

// The separator differs by reader: commas for the --limits option, semicolons for R's case list,
// whose fields are themselves split at commas. At 17 digits 0.3 appears as 0.29999999999999999,
// which reads back as the same double.
std::string limitList(const std::vector<double>& limits, const char* separator) {
    std::ostringstream text;
    text.precision(17);
    for (std::size_t k = 0; k < limits.size(); ++k) text << (k ? separator : "") << limits[k];
    return text.str();
}

void expectClose(const std::optional<double>& ours, double reference, const std::string& what) {
    ASSERT_TRUE(ours.has_value()) << what;
    const double tolerance = std::max(1e-9 * std::fabs(reference), 1e-12);
    EXPECT_NEAR(*ours, reference, tolerance) << what;
}

// Runs analyse on every case and R on the simulations `checked` selects,
// and compares every row R gives.
void agreeWithR(const std::vector<StudyCase>& cases,
                const std::function<std::vector<std::size_t>(std::size_t)>& checked) {
    // Each case works in a subfolder named after it, and the name is also its key in the map of
    // results, so names in one table must be unique and fit for a path.
    ScratchFolder folder;
    // A fixed seed repeats the studies from run to run. The standard leaves the algorithms of its
    // distributions open, so another standard library may draw other values from the same seed.
    std::mt19937_64 random(20261223);
    std::string list;
    std::map<std::string, std::vector<vardelm::StudyRow>> ours;
    for (const StudyCase& c : cases) {
        const std::string sub = folder.file(c.name);
        std::filesystem::create_directory(sub);
        const Generated g = generate(c, random);
        // The stream is a temporary that flushes and closes at the end of the statement, so the
        // file is complete before the companion reads it. Binary mode keeps the CR LF line ends as
        // generated.
        std::ofstream(sub + "/dist.txt", std::ios::binary) << g.dist;
        std::ofstream(sub + "/data.txt", std::ios::binary) << g.data;
        const RedirectedResult run =
            runCompanion(folder, {"analyse", "--data", sub + "/data.txt", "--dist", sub + "/dist.txt", "--species",
                                  std::to_string(c.species), "--simulations", std::to_string(c.simulations), "--limits",
                                  limitList(c.limits, ","), "--alternative", c.alternative, "--csv", "-"});
        ASSERT_EQ(run.exitStatus, 0) << c.name << ": " << run.errorOutput;
        ours[c.name] = vardelm::readStudyCsv(run.output);
        std::string sims;
        for (const std::size_t s : checked(c.simulations)) sims += (sims.empty() ? "" : ";") + std::to_string(s);
        // R spells this alternative with a dot; the other two names are the same in both programs.
        // The literal is made a std::string because comparing two char pointers would compare
        // addresses.
        const std::string alternative = c.alternative == std::string("two-sided") ? "two.sided" : c.alternative;
        // One line per case: folder, species, simulations, limits, alternative. The case "four"
        // ends in ",4,1;2;3,0;0.29999999999999999;0.59999999999999998;2,two.sided".
        list += sub + "," + std::to_string(c.species) + "," + sims + "," + limitList(c.limits, ";") + "," +
                alternative + "\n";
    }
    std::ofstream(folder.file("cases.txt")) << list;
    const std::string command = "Rscript " + std::string(VARDELM_SOURCE_DIR) + "/tests/companion/moran_reference.R " +
                                folder.file("cases.txt") + " 2>" + folder.file("r-errors.txt");
    // R has to finish before the second loop, which reads the reference.csv it leaves in each
    // case's folder. What R wrote to its error stream becomes the failure message.
    ASSERT_EQ(std::system(command.c_str()), 0) << folder.read("r-errors.txt");

    for (const StudyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<vardelm::StudyRow>& rows = ours[c.name];
        const std::size_t k = c.limits.size() - 1;
        // Empty classes keep their rows, so the count is the full product. The index computed
        // below depends on that.
        ASSERT_EQ(rows.size(), c.simulations * k);
        std::size_t compared = 0;
        for (const std::string& line : linesOf(folder.read(std::string(c.name) + "/reference.csv"))) {
            std::size_t s = 0, cls = 0;
            double i = 0, e = 0, var = 0, z = 0, p = 0;
            // All seven fields must convert, so a header or an NA in R's file stops the test
            // instead of being compared as zero.
            ASSERT_EQ(std::sscanf(line.c_str(), "%zu,%zu,%lf,%lf,%lf,%lf,%lf", &s, &cls, &i, &e, &var, &z, &p), 7);
            // Rows go by simulation, then by class, both numbered from 1: with k = 4, simulation 2
            // class 3 is at 1 * 4 + 2 = 6. The two assertions that follow confirm this order
            // before any value is compared.
            const vardelm::StudyRow& row = rows[(s - 1) * k + (cls - 1)];
            ASSERT_EQ(row.simulation, s);
            ASSERT_EQ(row.classNumber, cls);
            const std::string what = "simulation " + std::to_string(s) + " class " + std::to_string(cls);
            expectClose(row.moran.i, i, what + " I");
            expectClose(row.moran.expected, e, what + " E(I)");
            // R's file holds the variance, hence the root.
            expectClose(row.moran.sd, std::sqrt(var), what + " SD");
            expectClose(row.moran.z, z, what + " z");
            expectClose(row.moran.p, p, what + " p");
            ++compared;
        }
        // Every class R could test was compared; the others are empty here.
        std::size_t empty = 0;
        for (const vardelm::StudyRow& row : rows)
            if (row.pairs == 0) {
                EXPECT_EQ(row.moran.reason, "empty class");
                EXPECT_FALSE(row.moran.i.has_value());
                ++empty;
            }
        // Whether a class is empty depends on the distances alone, so it is empty in all
        // simulations or in none, and the division gives the number of empty classes. In
        // "sixty-empty" no distance exceeds 3, so the class from 5 to 9 gives 3 empty rows, and 3
        // * (4 - 3 / 3) = 9 rows must have been compared.
        EXPECT_EQ(compared, checked(c.simulations).size() * (k - empty / c.simulations));
    }
}

std::vector<std::size_t> everySimulation(const std::size_t count) {
    std::vector<std::size_t> all(count);
    for (std::size_t s = 0; s < count; ++s) all[s] = s + 1;
    return all;
}

TEST(RAgreement, GeneratedStudies) {
    // The macro's FAIL and GTEST_SKIP return from the function they stand in, so it belongs in the
    // body of the test; inside a helper it would leave only the helper.
    REQUIRE_R();
    const std::vector<StudyCase> cases = {
        {"four", 4, 3, {0, 0.3, 0.6, 2}, StudyCase::Normal, 8},
        {"five-skewed", 5, 4, {0, 0.45, 1.1}, StudyCase::Skewed, 8},
        {"ten-ties", 10, 5, {0, 0.3, 0.55, 0.8, 1.1}, StudyCase::Ties, 8},
        {"twenty-five", 25, 4, {0, 1.05, 2.05, 3.05, 4.05}, StudyCase::Normal, 32},
        // A class beyond every distance stays empty.
        {"sixty-empty", 60, 3, {0, 0.55, 1.55, 5, 9}, StudyCase::Skewed, 24},
        // A narrow class leaves most species without a partner.
        {"forty-partnerless", 40, 3, {0, 0.2, 0.3, 3}, StudyCase::Normal, 20},
        // Limits at distances: the pairs at a limit go above it, those at the last limit into the last class.
        {"limits-at-distances", 30, 4, {0.125, 0.5, 1, 2.5}, StudyCase::Normal, 20},
        {"thirty-greater", 30, 5, {0, 0.55, 1.05, 1.55, 2.05}, StudyCase::Normal, 16, "greater"},
        {"thirty-less", 30, 5, {0, 0.55, 1.05, 1.55, 2.05}, StudyCase::Skewed, 16, "less"},
        {"ten-ties-greater", 10, 5, {0.125, 0.3, 0.55, 1}, StudyCase::Ties, 8, "greater"},
    };
    agreeWithR(cases, everySimulation);
}

// The size the classic program cannot hold, checked on a sample.
TEST(RAgreement, LargeStudyOnASample) {
    REQUIRE_R();
    const std::vector<StudyCase> cases = {
        // Narrow classes: R's moran.test takes seconds per call for each
        // hundred thousand pairs.
        {"large", 2000, 1000, {0, 0.55, 1.05, 1.55, 2.05}, StudyCase::Normal, 64},
    };
    // Numbers count from 1 and must not exceed the case's simulations. These take the first, a
    // middle and the last one, and the last reaches row 999 * 4 + 3 = 3999, the end of the table.
    agreeWithR(cases, [](std::size_t) { return std::vector<std::size_t>{1, 500, 1000}; });
}

// The classes and pair counts of a table of `vardelm classes`, by class number.
std::vector<std::size_t> tablePairs(const std::string& output) {
    std::vector<std::size_t> pairs;
    for (const std::string& line : linesOf(output)) {
        std::istringstream row(line);
        std::size_t number = 0, count = 0;
        std::string lower, upper;
        // Only a line of four fields that carries the next expected class number counts, so
        // headings and messages around the table fall out. The bounds are read as text because
        // they are merely stepped over.
        if (row >> number >> lower >> upper >> count && number == pairs.size() + 1) pairs.push_back(count);
    }
    return pairs;
}

// Trees from ape: a 500-tip coalescent tree of height 0.05 keeps every one
// of its 124,750 pairs in the classes from 0 to 0.1, in R's counts;
// bird.families gives six classes of equal pairs, on classes and analyse
// alike, and the one-sided p of every class agrees with moran.test.
TEST(RAgreement, ApeTreesInClasses) {
    REQUIRE_R();
    ScratchFolder folder;
    const std::string script = std::string(VARDELM_SOURCE_DIR) + "/tests/companion/tree_classes_reference.R";
    const auto runR = [&](const char* mode) {
        const std::string command =
            "Rscript " + script + " " + mode + " " + folder.path + " 2>" + folder.file("r-errors.txt");
        return std::system(command.c_str()) == 0;
    };
    // This has to come first: the companion runs below take their trees and data from the files it
    // writes. They use bare names, which rely on the companion working inside the folder.
    ASSERT_TRUE(runR("make")) << folder.read("r-errors.txt");

    const RedirectedResult coal = runCompanion(
        folder, {"classes", "--tree", "coal.nwk", "--limits", "0,0.01,0.02,0.03,0.04,0.05,0.06,0.07,0.08,0.09,0.1"});
    ASSERT_EQ(coal.exitStatus, 0) << coal.errorOutput;
    const std::vector<std::size_t> pairs = tablePairs(coal.output);
    std::vector<std::size_t> reference;
    for (const std::string& line : linesOf(folder.read("coal-counts.txt"))) reference.push_back(std::stoul(line));
    EXPECT_EQ(pairs, reference);
    std::size_t total = 0;
    for (const std::size_t p : pairs) total += p;
    // 500 * 499 / 2 pairs. Two tips that meet at the root are twice the height apart, 0.1, which
    // is the last limit itself, so a bound that shut out its own value or a rounding error there
    // would lose pairs.
    EXPECT_EQ(total, 124750u);
    EXPECT_EQ(coal.errorOutput.find("in no class"), std::string::npos) << coal.errorOutput;

    const RedirectedResult families = runCompanion(folder, {"classes", "--tree", "families.nwk", "--equal-pairs", "6"});
    ASSERT_EQ(families.exitStatus, 0) << families.errorOutput;
    EXPECT_EQ(tablePairs(families.output).size(), 6u) << families.output;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the text.
    EXPECT_EQ(families.output.rfind("Limits: ", 0), 0u) << families.output;

    const RedirectedResult analysed =
        runCompanion(folder, {"analyse", "--tree", "families.nwk", "--data", "families.csv", "--equal-pairs", "6",
                              "--alternative", "greater", "--csv", "out.csv"});
    ASSERT_EQ(analysed.exitStatus, 0) << analysed.errorOutput;
    EXPECT_EQ(analysed.errorOutput, "");
    ASSERT_TRUE(runR("moran")) << folder.read("r-errors.txt");
    const std::vector<vardelm::StudyRow> rows = vardelm::readStudyCsv(folder.read("out.csv"));
    ASSERT_EQ(rows.size(), 4u * 6u);
    std::size_t compared = 0;
    for (const std::string& line : linesOf(folder.read("reference.csv"))) {
        std::size_t simulation = 0, cls = 0, count = 0;
        double i = 0, p = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%zu,%zu,%zu,%lf,%lf", &simulation, &cls, &count, &i, &p), 5);
        const vardelm::StudyRow& row = rows[(simulation - 1) * 6 + (cls - 1)];
        const std::string what = "simulation " + std::to_string(simulation) + " class " + std::to_string(cls);
        EXPECT_EQ(row.pairs, count) << what;
        EXPECT_EQ(row.alternative, vardelm::Alternative::greater);
        expectClose(row.moran.i, i, what + " I");
        expectClose(row.moran.p, p, what + " p");
        ++compared;
    }
    // R must give a line for all 24 rows; a class it left out would otherwise pass unnoticed.
    EXPECT_EQ(compared, rows.size());
}

}  // namespace

namespace {

// Studies on trees, analysed from the tree by node, against spdep on ape's
// cophenetic distances: a coalescent tree, an unrooted one, and one with
// polytomies and zero-length branches (tests/companion/tree_moran_reference.R).
TEST(RAgreement, TreeStudiesByNode) {
    REQUIRE_R();
    ScratchFolder folder;
    const std::string command = "Rscript " + std::string(VARDELM_SOURCE_DIR) +
                                "/tests/companion/tree_moran_reference.R " + folder.path + " 2>" +
                                folder.file("r-errors.txt");
    ASSERT_EQ(std::system(command.c_str()), 0) << folder.read("r-errors.txt");
    // The list holds char pointers; naming the type as std::string converts each one, so that the
    // suffixes can be appended with +.
    for (const std::string name : {"coalescent", "unrooted", "polytomies"}) {
        SCOPED_TRACE(name);
        std::string limits = folder.read(name + ".limits");
        // The line end would otherwise become part of the --limits argument. If the file held
        // nothing but line ends, npos + 1 wraps to 0 and the whole text is erased.
        limits.erase(limits.find_last_not_of("\r\n") + 1);
        const RedirectedResult run = runCompanion(
            folder, {"analyse", "--tree", name + ".tree", "--data", name + ".csv", "--limits", limits, "--csv", "-"});
        ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
        const std::vector<vardelm::StudyRow> rows = vardelm::readStudyCsv(run.output);
        // One comma fewer than limits, which is the number of classes: "0,1,2" has two commas and
        // two classes.
        const std::size_t k = static_cast<std::size_t>(std::count(limits.begin(), limits.end(), ','));
        ASSERT_EQ(rows.size(), 4 * k);
        std::size_t compared = 0;
        for (const std::string& line : linesOf(folder.read(name + "_reference.csv"))) {
            std::size_t s = 0, cls = 0;
            double i = 0, e = 0, var = 0, z = 0, p = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%zu,%zu,%lf,%lf,%lf,%lf,%lf", &s, &cls, &i, &e, &var, &z, &p), 7);
            const vardelm::StudyRow& row = rows[(s - 1) * k + (cls - 1)];
            const std::string what = "simulation " + std::to_string(s) + " class " + std::to_string(cls);
            expectClose(row.moran.i, i, what + " I");
            expectClose(row.moran.sd, std::sqrt(var), what + " SD");
            expectClose(row.moran.z, z, what + " z");
            expectClose(row.moran.p, p, what + " p");
            ++compared;
        }
        // Here no class may go without a reference, so the limits R chooses must leave none of
        // them empty.
        EXPECT_EQ(compared, rows.size());
    }
}

}  // namespace
