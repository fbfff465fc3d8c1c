// `vardelm simulate` checked against theory and ape: the sample mean and
// covariance of the tips of every model against the model's own (ape's vcv
// of the transformed trees, the closed forms of Ornstein-Uhlenbeck and early
// burst) by a likelihood-ratio test, with rTraitCont's traits through the
// same test; correlograms of its traits and rTraitCont's on bird.families;
// shards and threads byte for byte; the output forms; the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "CompanionRun.h"

namespace {

using companion::linesOf;
using companion::runCompanion;

// A status of 0 needs both Rscript and a loadable ape; the macro below then tells a CI machine,
// where a lack is a failure, from any other, where the test is skipped.
bool apeIsAvailable() { return std::system("Rscript -e 'suppressMessages(library(ape))' >/dev/null 2>&1") == 0; }

#define REQUIRE_APE()                                                                     \
    do {                                                                                  \
        if (!apeIsAvailable()) {                                                          \
            const char* ci = std::getenv("CI");                                           \
            if (ci && std::string(ci) == "true") FAIL() << "Rscript with ape is missing"; \
            GTEST_SKIP() << "Rscript with ape is not installed: not checked";             \
        }                                                                                 \
    } while (false)

const std::string kReference = std::string(VARDELM_SOURCE_DIR) + "/tests/companion/simulate_reference.R";

// The first word of the arguments picks the script's step: "prepare" writes trees and traits into
// the folder, "check" tests the files of a list. A failed assertion leaves only this function,
// with R's own messages in the report.
void runR(const ScratchFolder& folder, const std::string& arguments) {
    const std::string command =
        "Rscript " + kReference + " " + arguments + " 2>" + folder.file("r-errors.txt");
    ASSERT_EQ(std::system(command.c_str()), 0) << folder.read("r-errors.txt");
}

// Splits at every separator and keeps quotes as part of the field, so a quoted name must not
// contain the separator. Between separators an empty field is kept, at the end it is dropped:
// "a,,b" gives three fields, "a,b," gives two.
std::vector<std::string> fieldsOf(const std::string& line, const char separator = ',') {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    return fields;
}

void simulate(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"simulate"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const RedirectedResult run = runCompanion(folder, all);
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
}

// The same model stated twice, as options for the companion and as a parameter line for R. The two
// must be changed together, or the test compares different models.
struct ModelCase {
    const char* name;
    std::vector<std::string> options;
    // As simulate_reference.R reads them: model,sigma2,root,alpha,theta,a,lambda,kappa,delta,stationary
    const char* parameters;
};

TEST(SimulateAgreement, EveryModelHasItsMeanAndCovariance) {
    REQUIRE_APE();
    ScratchFolder folder;
    runR(folder, "prepare " + folder.path);
    const std::vector<ModelCase> cases = {
        {"bm", {"--model", "bm", "--sigma2", "2", "--root", "3"}, "bm,2,3,0,0,0,1,1,1,0"},
        {"ou", {"--model", "ou", "--alpha", "0.3", "--theta", "1", "--sigma2", "1.5", "--root", "-2"},
         "ou,1.5,-2,0.3,1,0,1,1,1,0"},
        {"ou-stationary", {"--model", "ou", "--alpha", "0.5", "--theta", "2", "--root", "stationary"},
         "ou,1,0,0.5,2,0,1,1,1,1"},
        {"eb", {"--model", "eb", "--rate-change", "-0.4"}, "eb,1,0,0,0,-0.4,1,1,1,0"},
        {"lambda", {"--model", "lambda", "--lambda", "0.6"}, "lambda,1,0,0,0,0,0.6,1,1,0"},
        {"kappa", {"--model", "kappa", "--kappa", "0.5", "--sigma2", "3"}, "kappa,3,0,0,0,0,1,0.5,1,0"},
        {"delta", {"--model", "delta", "--delta", "1.8"}, "delta,1,0,0,0,0,1,1,1.8,0"},
        {"none", {"--model", "none", "--sigma2", "0.7", "--root", "5"}, "none,0.7,5,0,0,0,1,1,1,0"},
    };
    std::string list;
    // Raised before use, so the models get seeds 101 to 108: no two share their draws, and a
    // repeated run gives the same files and the same p values.
    int seed = 100;
    for (const ModelCase& c : cases) {
        std::vector<std::string> arguments = {"--tree", folder / "t50.tre", "--simulations", "20000", "--seed",
                                              std::to_string(++seed), "--out", folder / (std::string(c.name) + ".csv")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        simulate(folder, arguments);
        // The division is the folder's path operator and binds tighter than +, so the file's full
        // path is formed before the text is joined.
        list += std::string(c.name) + "," + folder / (std::string(c.name) + ".csv") + "," + c.parameters + "\n";
    }
    // The test itself on rTraitCont's Brownian motion (sigma^2 2, root 0),
    // and its power: the Brownian traits against a rate 5% too high.
    list += "rTraitCont," + folder / "rtc-bm-t50.csv" + ",bm,2,0,0,0,0,1,1,1,0\n";
    // Reuses the file simulated with rate 2 and root 3. The root stays right and only the rate is
    // off, so a rejection can come from the covariance alone.
    list += "wrong-rate," + folder / "bm.csv" + ",bm,2.1,3,0,0,0,1,1,1,0\n";
    folder.write("cases.txt", list);
    runR(folder, "check " + folder.path + " " + folder / "cases.txt");

    std::map<std::string, std::vector<double>> checks;  // likelihood-ratio p, largest |z|, KS p
    for (const std::string& line : linesOf(folder.read("checks.csv"))) {
        const std::vector<std::string> f = fieldsOf(line);
        // The header and lines of another length are passed over. The count that follows, 8 models
        // and 2 extra lines, catches a result lost this way.
        if (f.size() == 4 && f[0] != "name") checks[f[0]] = {std::stod(f[1]), std::stod(f[2]), std::stod(f[3])};
    }
    ASSERT_EQ(checks.size(), cases.size() + 2);
    for (const auto& [name, check] : checks) {
        SCOPED_TRACE(name);
        if (name == "wrong-rate") {
            // The other entries pass by not being rejected, which means little unless the test can
            // reject. This one must fail it clearly, and its remaining two figures are not judged.
            EXPECT_LT(check[0], 1e-6);
            continue;
        }
        EXPECT_GT(check[0], 0.001);  // likelihood-ratio test of mean and covariance
        EXPECT_LT(check[1], 5.0);    // every covariance entry within 5 standard errors
        EXPECT_GT(check[2], 0.001);  // the first tip's marginal normal
    }
}

// Mean and standard error of Moran's I in each class of analyse's CSV.
struct ClassMeans {
    // Both vectors are indexed by class number less one.
    std::vector<double> mean, standardError;
};

ClassMeans classMeans(const std::string& csv) {
    const std::vector<std::string> lines = linesOf(csv);
    const std::vector<std::string> header = fieldsOf(lines.at(0));
    // Columns are found by name, so their order is free. A name that is absent gives the header's
    // length, and the checked access to a row of that length then throws instead of reading
    // another column.
    const auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const std::size_t classColumn = column("class"), iColumn = column("I");
    std::vector<double> sum, sumOfSquares, count;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::vector<std::string> f = fieldsOf(lines[k]);
        const std::size_t c = std::stoul(f.at(classColumn)) - 1;
        // The three sums grow together and new entries start at zero, so classes may turn up in
        // any order.
        if (c >= sum.size()) sum.resize(c + 1), sumOfSquares.resize(c + 1), count.resize(c + 1);
        const double i = std::stod(f.at(iColumn));
        sum[c] += i;
        sumOfSquares[c] += i * i;
        count[c] += 1;
    }
    ClassMeans means;
    for (std::size_t c = 0; c < sum.size(); ++c) {
        const double mean = sum[c] / count[c];
        // The sample variance from running sums, which needs at least two rows per class. For 1,
        // 2, 3 it is (14 - 3 * 4) / 2 = 1, and the standard error is the root of 1 / 3, about
        // 0.58.
        const double variance = (sumOfSquares[c] - count[c] * mean * mean) / (count[c] - 1);
        means.mean.push_back(mean);
        means.standardError.push_back(std::sqrt(variance / count[c]));
    }
    return means;
}

// How many standard errors apart the two correlograms' means are, at most.
double largestDifference(const ClassMeans& a, const ClassMeans& b) {
    // The two samples are independent, so their errors add in squares. Means of 0.10 and 0.16 with
    // errors 0.03 and 0.04 are 0.06 / 0.05 = 1.2 apart. The second argument needs at least as many
    // classes as the first.
    double largest = 0;
    for (std::size_t c = 0; c < a.mean.size(); ++c)
        largest = std::max(largest, std::fabs(a.mean[c] - b.mean[c]) /
                                        std::hypot(a.standardError[c], b.standardError[c]));
    return largest;
}

TEST(SimulateAgreement, CorrelogramsOnBirdFamiliesAgreeWithRTraitCont) {
    REQUIRE_APE();
    ScratchFolder folder;
    runR(folder, "prepare " + folder.path);
    // Shared by all the runs: the classes are cut from the pairs of one tree, so class c covers
    // the same distances for both programs' traits.
    const std::vector<std::string> classes = {"--tree", folder / "bird.tre", "--equal-pairs", "6", "--csv", "-"};
    // The lambda returns a value, so it uses EXPECT: the ASSERT macros return nothing and compile
    // only in functions that return void. The input argument matters only when the data name is
    // "-".
    const auto analyse = [&](const std::string& data, const std::string& input) {
        std::vector<std::string> arguments = {"analyse", "--data", data};
        arguments.insert(arguments.end(), classes.begin(), classes.end());
        const RedirectedResult run = runCompanion(folder, arguments, input);
        EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
        return classMeans(run.output);
    };
    std::map<std::string, ClassMeans> means;
    for (const auto& [model, options] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"bm", {"--model", "bm"}}, {"ou", {"--model", "ou", "--alpha", "0.1", "--theta", "0"}}}) {
        std::vector<std::string> arguments = {"simulate", "--tree", folder / "bird.tre", "--simulations", "1000",
                                              "--seed", "9", "--out", "-"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const RedirectedResult traits = runCompanion(folder, arguments);
        ASSERT_EQ(traits.exitStatus, 0) << traits.errorOutput;
        // Streamed as a pipe would give it: analyse reads standard input.
        means[model] = analyse("-", traits.output);
        means["rTraitCont " + model] = analyse(folder / ("rtc-" + model + "-bird.csv"), "");
        // Without classes the largest difference would be 0 and the two agreement checks below
        // would pass on nothing.
        ASSERT_EQ(means[model].mean.size(), 6u);
    }
    // The bound holds for the largest of six differences, not for one, so it leaves room for
    // chance; the seed keeps the companion's side of it fixed.
    EXPECT_LT(largestDifference(means["bm"], means["rTraitCont bm"]), 3.0);
    EXPECT_LT(largestDifference(means["ou"], means["rTraitCont ou"]), 3.0);
    // The comparison tells the models apart.
    EXPECT_GT(largestDifference(means["bm"], means["rTraitCont ou"]), 10.0);
}

// A small tree with a polytomy, a zero-length branch and names with blanks.
constexpr const char* kTree =
    "(((Apis_mellifera:1.5,Bombus:0.25):0.75,(C:1,D:2,E:0.5):1.25):0.5,(F:3,(G:0,'H h':1):2.5):0.125);\n";

// Everything after the first line end. In a text without one, npos + 1 wraps to 0 and the whole
// text comes back.
std::string body(const std::string& csv) { return csv.substr(csv.find('\n') + 1); }

TEST(Simulate, ShardsAndThreadsGiveTheSameFile) {
    ScratchFolder folder;
    folder.write("tree.tre", kTree);
    // The second word of each entry is the model's name, which the trace shows on failure.
    const std::vector<std::vector<std::string>> models = {
        {"--model", "bm"},
        {"--model", "ou", "--alpha", "0.7", "--theta", "1", "--root", "stationary"},
        {"--model", "none"},
    };
    for (const std::vector<std::string>& model : models) {
        SCOPED_TRACE(model[1]);
        // The equals sign keeps option and value in one argument, so that either form is a single
        // entry in the shared list.
        for (const char* form : {"--species-in=columns", "--classic"}) {
            std::vector<std::string> common = {"--tree", folder / "tree.tre", "--simulations", "1000", "--seed",
                                               "42", form};
            common.insert(common.end(), model.begin(), model.end());
            const auto run = [&](std::vector<std::string> extra) {
                std::vector<std::string> arguments = {"simulate", "--out", "-"};
                arguments.insert(arguments.end(), common.begin(), common.end());
                arguments.insert(arguments.end(), extra.begin(), extra.end());
                const RedirectedResult result = runCompanion(folder, arguments);
                EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
                return result.output;
            };
            // The run on one thread is the standard that the threaded and the sharded runs must
            // match byte for byte.
            const std::string whole = run({"--threads", "1"});
            // The CSV has a header above its 1000 lines; the classic form has none.
            EXPECT_EQ(linesOf(whole).size(), std::string(form) == "--classic" ? 1000u : 1001u);
            EXPECT_EQ(run({"--threads", "7"}), whole);
            std::string shards;
            // The ranges cover 1 to 1000 once, without gap or overlap, in uneven lengths. The last
            // is a single number, which means a range of one simulation. --simulations stays at
            // 1000 for every shard.
            for (const char* range : {"1-250", "251-500", "501-999", "1000"}) {
                const std::string part = run({"--range", range, "--threads", "3"});
                // The condition groups as "first shard or classic". The first CSV shard keeps its
                // header and the later ones lose theirs. Classic shards are joined whole, since
                // cutting their first line would lose a simulation.
                shards += shards.empty() || std::string(form) == "--classic" ? part : body(part);
            }
            EXPECT_EQ(shards, whole);
        }
    }
}

// Models that reduce to Brownian motion at these parameters draw the same
// values from the same seed.
TEST(Simulate, ModelsAtTheirBrownianLimitGiveBrownianMotion) {
    ScratchFolder folder;
    folder.write("tree.tre", kTree);
    // Rate and root are given to every model alike and differ from 0 and 1 where that tells
    // something: a model that ignored the rate of 2.5 would not match.
    const auto run = [&](std::vector<std::string> model) {
        std::vector<std::string> arguments = {"simulate", "--tree", folder / "tree.tre", "--simulations", "50",
                                              "--seed", "5", "--sigma2", "2.5", "--root", "1", "--out", "-"};
        arguments.insert(arguments.end(), model.begin(), model.end());
        const RedirectedResult result = runCompanion(folder, arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
        return result.output;
    };
    const std::string brownian = run({"--model", "bm"});
    // With alpha 0 nothing pulls towards theta, so 7 must leave no trace. A rate change of 0 keeps
    // the rate constant, and lambda 1 and kappa 1 leave the branch lengths as they are. Equal text
    // requires the same draws in the same order, not just the same distribution.
    for (const std::vector<std::string>& model :
         std::vector<std::vector<std::string>>{{"--model", "ou", "--alpha", "0", "--theta", "7"},
                                               {"--model", "eb", "--rate-change", "0"},
                                               {"--model", "lambda", "--lambda", "1"},
                                               {"--model", "kappa", "--kappa", "1"}})
        EXPECT_EQ(run(model), brownian) << model[1];
}

TEST(Simulate, OutputFormsHoldTheSameValues) {
    ScratchFolder folder;
    folder.write("tree.tre", kTree);
    // The tree's species backwards, so that a file that ignored the list would show. The
    // underscore of Apis_mellifera stands for a blank in Newick, and the list uses the name as
    // read.
    folder.write("order.txt", "H h\nG\nF\nE\nD\nC\nBombus\nApis mellifera\n");
    // Starting at 4 leaves 17 simulations and separates a simulation's number from its position in
    // the file.
    const std::vector<std::string> common = {"simulate", "--tree", folder / "tree.tre", "--model", "bm",
                                             "--simulations", "20", "--seed", "3", "--range", "4-20"};
    const auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> arguments = common;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const RedirectedResult result = runCompanion(folder, arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    };
    run({"--out", folder / "columns.csv"});
    run({"--out", folder / "rows.csv", "--species-in", "rows"});
    run({"--out", folder / "classic.txt", "--classic", "--order", folder / "order.txt", "--names-out",
         folder / "names.txt"});

    const std::vector<std::string> columns = linesOf(folder.read("columns.csv"));
    // One header and simulations 4 to 20.
    ASSERT_EQ(columns.size(), 18u);
    const std::vector<std::string> names = fieldsOf(columns[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"\"Apis mellifera\"", "\"Bombus\"", "\"C\"", "\"D\"", "\"E\"",
                                               "\"F\"", "\"G\"", "\"H h\""}));
    // Rows: the same text transposed, simulations named by their numbers.
    const std::vector<std::string> rows = linesOf(folder.read("rows.csv"));
    // One header and eight species.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(fieldsOf(rows[0]).front(), "\"\"");
    // The names follow the simulation numbers, so the first is V4 although it is the first column
    // of values.
    EXPECT_EQ(fieldsOf(rows[0])[1], "\"V4\"");
    EXPECT_EQ(fieldsOf(rows[0]).back(), "\"V20\"");
    for (std::size_t species = 0; species < 8; ++species)
        for (std::size_t simulation = 0; simulation < 17; ++simulation) {
            EXPECT_EQ(fieldsOf(rows[species + 1])[0], names[species]);
            // Compared as text: both files must print a value in the same digits. The offsets step
            // over the header line and, in the rows file, over the species name.
            EXPECT_EQ(fieldsOf(rows[species + 1])[simulation + 1], fieldsOf(columns[simulation + 1])[species]);
        }
    // Classic: the same doubles in the order of the list, blank-separated.
    EXPECT_EQ(folder.read("names.txt"), folder.read("order.txt"));
    const std::vector<std::string> classic = linesOf(folder.read("classic.txt"));
    ASSERT_EQ(classic.size(), 17u);
    for (std::size_t simulation = 0; simulation < 17; ++simulation) {
        const std::vector<std::string> values = fieldsOf(classic[simulation], ' ');
        ASSERT_EQ(values.size(), 8u);
        // The list runs backwards, so value k belongs to CSV column 7 - k: the first classic value
        // is that of H h, the last column. The numbers are compared, not their text.
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(std::strtod(values[k].c_str(), nullptr),
                      std::strtod(fieldsOf(columns[simulation + 1])[7 - k].c_str(), nullptr));
    }
}

TEST(Simulate, RefusesBadInputNamingTheOptionAndValue) {
    ScratchFolder folder;
    folder.write("tree.tre", kTree);
    folder.write("bare.tre", "((A,B),C);\n");
    folder.write("negative.tre", "((A:1,B:-0.5):1,C:2);\n");
    // The tips lie 800 from the root, so a rate growing as exp(2t) reaches exp(1600), far past the
    // largest double, near exp(709). The same option on a shallow tree would not overflow.
    folder.write("deep.tre", "((A:400,B:400):400,C:800);\n");
    // A is no tip of the tree, and most of its species are absent from the list.
    folder.write("order.txt", "C\nA\n");
    const std::string tree = folder / "tree.tre";
    // A command's own arguments with the pieces of text its error output must contain, each
    // searched for separately so that the wording between them stays free.
    struct Refusal {
        std::vector<std::string> arguments;
        std::vector<std::string> said;
    };
    const std::vector<Refusal> refusals = {
        {{"--tree", folder / "bare.tre", "--model", "bm"}, {"--tree", "bare.tre", "branch lengths"}},
        {{"--tree", folder / "negative.tre", "--model", "bm"}, {"--tree", "negative.tre", "-0.5"}},
        {{"--tree", tree, "--model", "brownian"}, {"--model brownian", "bm, ou, eb, lambda, kappa, delta, none"}},
        {{"--tree", tree, "--model", "ou", "--alpha", "-1", "--theta", "0"}, {"--alpha -1", "0 or more"}},
        {{"--tree", tree, "--model", "ou", "--alpha", "1"}, {"model ou needs --theta"}},
        {{"--tree", tree, "--model", "ou", "--theta", "1"}, {"model ou needs --alpha"}},
        {{"--tree", tree, "--model", "ou", "--alpha", "0", "--theta", "0", "--root", "stationary"},
         {"--root stationary", "--alpha 0"}},
        {{"--tree", tree, "--model", "bm", "--root", "stationary"}, {"--root stationary", "ou"}},
        {{"--tree", tree, "--model", "bm", "--alpha", "1"}, {"--alpha does not apply to model bm"}},
        {{"--tree", tree, "--model", "eb"}, {"model eb needs --rate-change"}},
        {{"--tree", folder / "deep.tre", "--model", "eb", "--rate-change", "2"}, {"--model eb --rate-change 2", "overflows"}},
        {{"--tree", tree, "--model", "lambda", "--lambda", "1.5"}, {"--lambda 1.5", "[0, 1]"}},
        {{"--tree", tree, "--model", "lambda", "--lambda", "-0.1"}, {"--lambda -0.1", "[0, 1]"}},
        {{"--tree", tree, "--model", "kappa", "--kappa", "-2"}, {"--kappa -2", "0 or more"}},
        {{"--tree", tree, "--model", "delta", "--delta", "0"}, {"--delta 0", "above 0"}},
        {{"--tree", tree, "--model", "bm", "--sigma2", "0"}, {"--sigma2 0", "above 0"}},
        {{"--tree", tree, "--model", "bm", "--sigma2", "fast"}, {"--sigma2 fast", "not a number"}},
        {{"--tree", tree, "--model", "bm", "--root", "inf"}, {"--root inf", "finite"}},
        {{"--tree", tree, "--model", "bm", "--range", "5-20"}, {"--range 5-20", "beyond the 10"}},
        {{"--tree", tree, "--model", "bm", "--species-in", "diagonal"}, {"--species-in diagonal"}},
        {{"--tree", tree, "--model", "bm", "--classic", "--species-in", "rows"}, {"--species-in rows", "--classic"}},
        {{"--tree", tree, "--model", "bm", "--order", folder / "order.txt"}, {"order.txt"}},
        {{"--tree", tree, "--model", "bm", "--names-out", tree}, {"tree.tre", "--tree"}},
    };
    for (const Refusal& refusal : refusals) {
        // All cases ask for ten simulations, which is what makes the range 5-20 too long, and
        // share one output path.
        std::vector<std::string> arguments = {"simulate", "--simulations", "10", "--out", folder / "out.csv"};
        arguments.insert(arguments.end(), refusal.arguments.begin(), refusal.arguments.end());
        const RedirectedResult run = runCompanion(folder, arguments);
        std::string shown;
        for (const std::string& a : refusal.arguments) shown += " " + a;
        SCOPED_TRACE(shown);
        EXPECT_NE(run.exitStatus, 0);
        for (const std::string& said : refusal.said) EXPECT_NE(run.errorOutput.find(said), std::string::npos) << run.errorOutput;
        // A refusal must leave no output behind. As the path is shared, a file left by one case
        // would also fail the cases after it.
        EXPECT_FALSE(folder.exists("out.csv"));
    }
    // The last refusal named the tree itself as the file for the names; its contents must have
    // survived.
    EXPECT_EQ(folder.read("tree.tre"), kTree);
    // Counts, seeds and threads that are not whole numbers within range.
    const std::vector<std::vector<std::string>> counts = {
        {"--simulations", "-1", "--seed", "1"},       {"--simulations", "1.5", "--seed", "1"},
        {"--simulations", "10", "--seed", "-1"},      {"--simulations", "10", "--seed", "18446744073709551616"},
        {"--simulations", "10", "--threads", "-1"},
    };
    for (const std::vector<std::string>& count : counts) {
        std::vector<std::string> arguments = {"simulate", "--tree", tree, "--model", "bm", "--out", folder / "out.csv"};
        arguments.insert(arguments.end(), count.begin(), count.end());
        const RedirectedResult run = runCompanion(folder, arguments);
        SCOPED_TRACE(count[0] + " " + count[1] + " " + count[2] + " " + count[3]);
        // These are held to one exact status, where the refusals above need only a nonzero one.
        EXPECT_EQ(run.exitStatus, 2);
        // Finds the option at fault: if the first value is all digits the second option must be
        // the bad one. "10" points to --seed or --threads, while "-1" and "1.5" point to
        // --simulations.
        const std::string& option = count[1].find_first_not_of("0123456789") == std::string::npos ? count[2] : count[0];
        EXPECT_NE(run.errorOutput.find(option), std::string::npos) << run.errorOutput;
        EXPECT_FALSE(folder.exists("out.csv"));
    }
}

// The classic data file with the tree's distance matrix is the same study as
// the named CSV with the tree.
TEST(Simulate, ClassicFileAnalysesAsTheNamedCsv) {
    ScratchFolder folder;
    folder.write("tree.tre", kTree);
    const std::vector<std::string> model = {"simulate", "--tree", folder / "tree.tre", "--model", "ou", "--alpha",
                                            "0.4", "--theta", "1", "--simulations", "30", "--seed", "8"};
    const auto run = [&](std::vector<std::string> arguments) {
        const RedirectedResult result = runCompanion(folder, arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
        return result.output;
    };
    // Both runs share the model and the seed, so the two files differ in form and not in the
    // values drawn.
    std::vector<std::string> csv = model, classic = model;
    csv.insert(csv.end(), {"--out", folder / "named.csv"});
    classic.insert(classic.end(), {"--classic", "--out", folder / "classic.txt"});
    run(csv);
    run(classic);
    // The classic file carries no names, so its columns have to follow the matrix's rows. Neither
    // command is given an order here, and both take the one of the tree; the names file serves the
    // run on the named CSV.
    run({"distances", folder / "tree.tre", "--out", folder / "dist.txt", "--names-out", folder / "names.txt"});
    const std::vector<std::string> classes = {"--limits", "0,2,4,6.5", "--csv", "-"};
    // Both through the matrix: a tree's own sums go node by node, equal to the
    // matrix's to the last bits only.
    std::vector<std::string> named = {"analyse", "--dist", folder / "dist.txt", "--names", folder / "names.txt",
                                      "--data", folder / "named.csv"};
    // Without a header the counts must be told: eight tips and the 30 simulations asked for above.
    std::vector<std::string> plain = {"analyse", "--dist", folder / "dist.txt", "--species", "8", "--simulations",
                                      "30", "--data", folder / "classic.txt"};
    named.insert(named.end(), classes.begin(), classes.end());
    plain.insert(plain.end(), classes.begin(), classes.end());
    const std::string study = run(named);
    // A header and 30 simulations in 3 classes. This guards the next comparison, which two equally
    // short outputs would also pass.
    EXPECT_EQ(linesOf(study).size(), 91u);
    EXPECT_EQ(run(plain), study);
}

// Species in rows are read by analyse, told or not, as the same study as
// species in columns.
TEST(Simulate, SpeciesInRowsAnalyseAsSpeciesInColumns) {
    ScratchFolder folder;
    folder.write("tree.tre", kTree);
    const auto run = [&](std::vector<std::string> arguments) {
        const RedirectedResult result = runCompanion(folder, arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
        return result.output;
    };
    const std::vector<std::string> model = {"simulate", "--tree", folder / "tree.tre", "--model", "eb",
                                            "--rate-change", "-0.5", "--simulations", "40", "--seed", "12"};
    std::vector<std::string> columns = model, rows = model;
    // The same command twice with only the layout changed; the seed makes both files hold the same
    // values.
    columns.insert(columns.end(), {"--out", folder / "columns.csv"});
    rows.insert(rows.end(), {"--species-in", "rows", "--out", folder / "rows.csv"});
    run(columns);
    run(rows);
    const auto analyse = [&](const std::string& data, std::vector<std::string> layout) {
        std::vector<std::string> arguments = {"analyse", "--tree", folder / "tree.tre", "--data", folder / data,
                                              "--limits", "0,2,4,6.5", "--csv", "-"};
        arguments.insert(arguments.end(), layout.begin(), layout.end());
        return run(arguments);
    };
    const std::string study = analyse("columns.csv", {});
    // A header and 40 simulations in 3 classes.
    EXPECT_EQ(linesOf(study).size(), 121u);
    EXPECT_EQ(analyse("rows.csv", {"--species-in", "rows"}), study);
    // No layout is given here, so analyse has to find from the file that the species are in the
    // rows.
    EXPECT_EQ(analyse("rows.csv", {}), study);
}

// The shell blocks of docs/simulation.md run one after the other in a copy
// of examples/ beside the build, as a user runs them.
TEST(Simulate, TheStudyOfItsPageRunsAsWritten) {
    ScratchFolder folder;
    const std::string source = VARDELM_SOURCE_DIR;
    // The page's commands write their results into examples/, so they work on a copy and the
    // source tree stays as it was.
    std::filesystem::copy(source + "/examples", folder / "examples", std::filesystem::copy_options::recursive);
    // The page calls the program through build/, so a link of that name points to the directory
    // that holds the companion under test.
    std::filesystem::create_directory_symlink(std::filesystem::path(VARDELM_COMPANION).parent_path(),
                                              folder / "build");
    // Prints the lines between an opening sh fence and the next closing one. Both fence lines are
    // skipped by "next", and blocks in another language never set the flag, so they are left out.
    const std::string script = "awk '/^```sh$/ { inside = 1; next } /^```$/ && inside { inside = 0; next } inside' " +
                               source + "/docs/simulation.md > " + folder / "commands.sh";
    ASSERT_EQ(std::system(script.c_str()), 0);
    // If the page's fences changed form the extraction would still succeed but find nothing; this
    // reports it here rather than as missing files later.
    ASSERT_FALSE(folder.read("commands.sh").empty());
    // With -e bash stops at the first command that fails, so a broken step is not hidden by a
    // later one that works. The cd comes first because the page's paths are relative; the output
    // file lands in the folder too.
    const std::string run = "cd " + folder.path + " && bash -e commands.sh > output.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << folder.read("output.txt");
    for (const char* file : {"studies.svg", "studies.csv", "none-study.csv"})
        EXPECT_TRUE(folder.exists(std::string("examples/") + file)) << file;
    // The side-by-side table: a header and one line per class.
    const std::string output = folder.read("output.txt");
    const std::size_t table = output.find("class,bm,ou,none\n");
    ASSERT_NE(table, std::string::npos) << output;
    // Counted from the header to the end of the output: one header and six classes. The table must
    // therefore be the last thing the commands print.
    EXPECT_EQ(linesOf(output.substr(table)).size(), 7u);
}

}  // namespace
