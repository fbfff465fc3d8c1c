// The subcommands on real files: the classes of a matrix and proposed
// limits, summary merging tables and reading the classic files, a null
// study's rejection shares, and the picture rendered by rsvg-convert and by
// headless Chromium.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include "CompanionRun.h"
#include "PngImage.h"

namespace {

using companion::linesOf;
using companion::runCompanion;

// Five species; the ten pair distances are 1 1 1 2 2 3 3 3 3 4.
const char* kTiedDistances =
    "0 1 1 1 2\r\n"
    "1 0 2 3 3\r\n"
    "1 2 0 3 3\r\n"
    "1 3 3 0 4\r\n"
    "2 3 3 4 0\r\n";

// Returns the first line that begins with `start`, or an empty string when there is none; callers
// use the empty result to show that a row is absent. Searching backwards from position 0 can only
// match at position 0, so `start` found further along a line does not count.
std::string lineStartingWith(const std::string& text, const std::string& start) {
    for (const std::string& line : linesOf(text))
        if (line.rfind(start, 0) == 0) return line;
    return "";
}

// Checks class bounds, pair counts and means against a matrix small enough to count by hand, under
// the classic rules and under vardelm's own. Both the table and standard error are compared, as
// pairs outside the classes and empty classes are reported on the latter.
TEST(StudyCommandsClasses, BoundsCountsAndEmptyClasses) {
    ScratchFolder folder;
    folder.write("dist.txt", kTiedDistances);
    struct Case {
        // The limits must stay second in this list, because `rules[1]` names the case in a
        // failure.
        std::vector<std::string> rules;
        std::vector<std::string> lines;  // of the table, in its order
        std::string errors;              // on standard error
    };
    // The expected figures follow from the ten distances. With limits 1,2,3,4 the last class takes
    // the four 3s and the 4, five pairs with mean 16/5 = 3.2. With 1.5,2.5,3.5,3.8 the three 1s
    // lie below, the 4 lies above, and no distance falls between 3.5 and 3.8.
    const Case cases[] = {
        // The classic rules raise the first limit 0 to 0.003 (three limits);
        // limits may fall, and 2 falls into class 2.
        {{"--limits", "0,2,1.5", "--classic"},
         {"    1  0.003          2                      3        4  1",
          "    2  2              1.5                    0        0  -              EMPTY",
          "below                 0.003                  0", "above  1.5                                   7"},
         "vardelm classes: 7 of the 10 pairs are in no class: 0 below the first limit 0.003, 7 at or above the last "
         "limit 1.5\nvardelm classes: class 2 [2, 1.5) holds no pair\n"},
        // vardelm's rules: nothing added, the last limit included.
        {{"--limits", "1,2,3,4"},
         {"    1  1              2                      3        4  1",
          "    2  2              3                      2        4  2",
          "    3  3              4                      5        4  3.2",
          "below                 1                      0", "above  4                                     0"},
         ""},
        {{"--limits", "1.5,2.5,3.5,3.8"},
         {"    1  1.5            2.5                    2        4  2",
          "    2  2.5            3.5                    4        4  3",
          "    3  3.5            3.8                    0        0  -              EMPTY",
          "below                 1.5                    3", "above  3.8                                   1"},
         "vardelm classes: 4 of the 10 pairs are in no class: 3 below the first limit 1.5, 1 above the last limit "
         "3.8\nvardelm classes: class 3 [3.5, 3.8] holds no pair\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"classes", "--dist", "dist.txt", "--species", "5"};
        arguments.insert(arguments.end(), c.rules.begin(), c.rules.end());
        const RedirectedResult r = runCompanion(folder, arguments);
        SCOPED_TRACE(c.rules[1]);
        ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;
        std::size_t at = 0;
        for (const std::string& line : c.lines) {
            // Each search starts at the previous match, which enforces the order of the lines. A
            // match begins at the newline before its line, so two adjacent rows can share the
            // newline between them. Once a line is not found, `at` is npos and the lines after it
            // in the case fail too.
            at = r.output.find("\n" + line + "\n", at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << r.output;
        }
        // An exact comparison, so a case with no expected errors also fails on an unexpected
        // message.
        EXPECT_EQ(r.errorOutput, c.errors);
    }
}

// Ties limit how evenly pairs can be shared out. The ten pairs in three classes come out as 3, 2
// and 5 because the 1s, the 2s and the 3s must each stay together.
TEST(StudyCommandsClasses, EqualPairsGiveEveryClassTheDistancesAllow) {
    ScratchFolder folder;
    folder.write("dist.txt", kTiedDistances);
    // Distances 1, 2 and eight 3s: the quantiles at 1/3 and 2/3 both fall in
    // the tie at 3, and one of them moves before it.
    folder.write("crowded.txt", "0 1 2 3 3\r\n1 0 3 3 3\r\n2 3 0 3 3\r\n3 3 3 0 3\r\n3 3 3 3 0\r\n");
    struct Case {
        std::string file, classes;
        // The limits as printed, one more than there are classes. When the longest distance is
        // also the lower bound of the last class, the final limit lies just above it, as in
        // 3,4,4.01; otherwise it is the longest distance itself.
        std::string limits;
        std::vector<std::size_t> pairs;
        // Text that must stand before the limits, with its blank line; empty when the requested
        // number of classes can be had.
        std::string note;
    };
    const Case cases[] = {
        {"dist.txt", "3", "1,2,3,4", {3, 2, 5}, ""},
        // As many classes as distinct distances: the longest is a class of its own.
        {"dist.txt", "4", "1,2,3,4,4.01", {3, 2, 4, 1}, ""},
        {"dist.txt",
         "6",
         "1,2,3,4,4.01",
         {3, 2, 4, 1},
         "--equal-pairs 6: 4 classes, since the 10 pairs lie at only 4 distinct distances and pairs at one "
         "distance share a class.\n\n"},
        {"crowded.txt", "3", "1,2,3,3.01", {1, 1, 8}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.classes);
        const RedirectedResult r =
            runCompanion(folder, {"classes", "--dist", c.file, "--species", "5", "--equal-pairs", c.classes});
        ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;
        // The match is tied to position 0, so with an empty note the output must begin directly
        // with the limits.
        EXPECT_EQ(r.output.rfind(c.note + "Limits: " + c.limits + "\n", 0), 0u) << r.output;
        for (std::size_t k = 0; k < c.pairs.size(); ++k) {
            const std::string line = lineStartingWith(r.output, "    " + std::to_string(k + 1) + "  ");
            // Stops the case before `substr` when the row is missing: an empty line would make it
            // throw instead of showing the output.
            ASSERT_GE(line.size(), 45u) << r.output;
            // The pair count is right-aligned in the nine characters from offset 37, and `stoul`
            // skips the padding. The fixed offset ties this to the column widths of the table.
            EXPECT_EQ(std::stoul(line.substr(37, 9)), c.pairs[k]) << line;
        }
        // The row after the last expected class must not exist. Without this, a request for 6
        // classes that printed two extra rows after the right four would pass.
        EXPECT_TRUE(lineStartingWith(r.output, "    " + std::to_string(c.pairs.size() + 1) + "  ").empty());
    }
}

// Checks that `analyse` builds its classes from a proposal as `classes` does, judging by the
// number of rows in its table and by the note on standard error.
TEST(StudyCommandsAnalyse, ProposedClassesAsClassesProposesThem) {
    ScratchFolder folder;
    folder.write("dist.txt", kTiedDistances);
    folder.write("data.txt", "1 2 3 4 5\r\n2 1 2 5 3\r\n");
    struct Case {
        std::vector<std::string> proposal;
        // The number of classes obtained, which can be lower than the number asked for: 6
        // requested gives 4 here.
        std::size_t classes;
        std::string errors;
    };
    const Case cases[] = {
        {{"--equal-pairs", "6"},
         4,
         "vardelm analyse: --equal-pairs 6: 4 classes, since the 10 pairs lie at only 4 distinct distances and pairs "
         "at one distance share a class\n"},
        {{"--equal-pairs", "3"}, 3, ""},
        {{"--equal-width", "3"}, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposal[0] + " " + c.proposal[1]);
        std::vector<std::string> arguments = {"analyse", "--data",        "data.txt", "--dist", "dist.txt", "--species",
                                              "5",       "--simulations", "2",        "--csv",  "-"};
        arguments.insert(arguments.end(), c.proposal.begin(), c.proposal.end());
        const RedirectedResult r = runCompanion(folder, arguments);
        ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;
        // One header and a row for each class of both simulations, so 4 classes give 9 lines. The
        // table goes to standard output through `--csv -`, which is why the note about fewer
        // classes has to arrive on standard error.
        EXPECT_EQ(linesOf(r.output).size(), 1 + 2 * c.classes);
        EXPECT_EQ(r.errorOutput, c.errors);
    }
}

// A round trip: limits proposed under the classic rules are given back as `--limits`, and the
// resulting table must be the same text.
TEST(StudyCommandsClasses, ClassicEqualPairsNeverSplitTiesAndReadBack) {
    ScratchFolder folder;
    folder.write("dist.txt", kTiedDistances);
    const RedirectedResult r =
        runCompanion(folder, {"classes", "--dist", "dist.txt", "--species", "5", "--equal-pairs", "3", "--classic"});
    ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;
    // About 10/3 pairs a class: the boundaries nearest 3 and 7 between
    // different distances are after the three 1s and after the two 2s.
    EXPECT_EQ(lineStartingWith(r.output, "Limits as typed:"), "Limits as typed: 0,2,3,4.01");
    // The same limits with one value a line: the class count 3 comes first, then the four limits.
    EXPECT_NE(r.output.find("\n3\n0\n2\n3\n4.01\n"), std::string::npos) << r.output;
    // Typed again, the limits give the same classes.
    const RedirectedResult again = runCompanion(
        folder, {"classes", "--dist", "dist.txt", "--species", "5", "--limits", "0,2,3,4.01", "--classic"});
    // Cuts the table out of the longer proposal output, from its heading up to the blank line
    // before "Lines for". The second run, given its limits, must print this table and nothing
    // else. If the heading is absent, `substr` throws and the test fails.
    const std::string table = r.output.substr(r.output.find("class  lower"));
    EXPECT_EQ(again.output, table.substr(0, table.find("\nLines for")));
}

// Twenty species on two clades, 60 simulations of values that follow them.
void writeStudy(const ScratchFolder& folder, std::size_t simulations) {
    // A fixed seed repeats the same study on each run with the same standard library. The engine's
    // sequence is set by the C++ standard, but the normal distribution's algorithm is not, so
    // expectations should not rest on exact values.
    std::mt19937_64 random(77);
    std::normal_distribution<double> normal;
    const std::size_t n = 20;
    std::ostringstream dist, data;
    for (std::size_t a = 0; a < n; ++a) {
        // Pairs within a clade get 1, 2 or 3 and pairs across clades get 5: species 2 and 5 are at
        // 1 + 7 % 3 = 2. Using a + b keeps the matrix symmetric. With limits 0,2,4,6 the three
        // classes all hold pairs.
        for (std::size_t b = 0; b < n; ++b)
            dist << (b ? " " : "") << (a == b ? 0 : (a < 10) == (b < 10) ? 1 + (a + b) % 3 : 5);
        dist << "\r\n";
    }
    // Seventeen significant digits are enough for a double to be read back unchanged.
    data.precision(17);
    for (std::size_t s = 0; s < simulations; ++s) {
        // One shift a simulation, added to the first ten species and subtracted from the others.
        // This makes species of one clade resemble each other, while the second draw gives each
        // species its own noise.
        const double shift = normal(random);
        for (std::size_t a = 0; a < n; ++a) data << (a ? " " : "") << (a < 10 ? shift : -shift) + normal(random);
        data << "\r\n";
    }
    folder.write("dist.txt", dist.str());
    folder.write("data.txt", data.str());
}

// Runs the same analysis with 1, 3 and 7 threads and requires identical bytes, which covers both
// row order and the last printed digit. The 300 simulations do not divide evenly by 7, so the
// uneven case is covered too.
TEST(StudyCommandsAnalyse, ThreadCountChangesNothing) {
    ScratchFolder folder;
    writeStudy(folder, 300);
    std::vector<std::string> bytes;
    for (const char* threads : {"1", "3", "7"}) {
        const RedirectedResult r =
            runCompanion(folder, {"analyse", "--data", "data.txt", "--dist", "dist.txt", "--species", "20",
                                  "--simulations", "300", "--limits", "0,2,4,6", "--csv", "-", "--threads", threads});
        ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;
        bytes.push_back(r.output);
    }
    // A header and 300 x 3 rows; without this count, three equally truncated tables would pass.
    EXPECT_EQ(linesOf(bytes[0]).size(), 1u + 300 * 3);
    EXPECT_EQ(bytes[1], bytes[0]);
    EXPECT_EQ(bytes[2], bytes[0]);
}

TEST(StudyCommandsAnalyse, ThreadCountChangesNothingInLargerFiles) {
    // Files larger than the text the threads read at once, so that lines
    // go on across its end, in several layouts: one simulation a line, all
    // values on one line, CR line ends, commas; distances with no ties.
    ScratchFolder folder;
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> uniform(0.0, 3.0);
    std::normal_distribution<double> normal;
    const std::size_t n = 150, simulations = 500;
    // The full matrix, row by row, with each distance stored in both halves and zeros left on the
    // diagonal.
    std::vector<double> d(n * n, 0);
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) d[a * n + b] = d[b * n + a] = uniform(random);
    std::vector<double> values(n * simulations);
    for (double& v : values) v = normal(random);
    // When `oneLine` is set, `lineEnd` is not used: a space takes its place and the file holds no
    // line break at all.
    const struct {
        const char* name;
        const char* separator;
        const char* lineEnd;
        bool oneLine;
    } layouts[] = {{"lines", " ", "\n", false}, {"one line", " ", "\n", true}, {"carriage returns", "\t", "\r", false},
                   {"commas", ", ", "\r\n", false}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::ostringstream dist, data;
        // The default six digits could round two of the 11,175 distances to the same value, and
        // such ties could cost `--equal-pairs` a class.
        dist.precision(17);
        data.precision(17);
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = 0; b < n; ++b)
                dist << d[a * n + b] << (b + 1 < n ? layout.separator : layout.oneLine ? " " : layout.lineEnd);
        // A simulation ends after each n values: k = 149 is the last value of the first one and is
        // followed by the line end, k = 150 starts the next.
        for (std::size_t k = 0; k < values.size(); ++k)
            data << values[k] << ((k + 1) % n != 0 ? layout.separator : layout.oneLine ? " " : layout.lineEnd);
        folder.write("dist.txt", dist.str());
        folder.write("data.txt", data.str());
        // Guards the purpose of the test. The 75,000 values must average about 14 characters with
        // their separators to pass 1 MiB; shorter numbers or fewer simulations would make the file
        // too small for the case described above.
        ASSERT_GT(data.str().size(), std::size_t{1} << 20);
        // The option name also selects its argument and the expected class count below. It is
        // wrapped in `std::string` for those comparisons because comparing the bare pointers would
        // not compare the text.
        for (const char* classes : {"--limits", "--equal-pairs"}) {
            std::vector<std::string> bytes;
            for (const char* threads : {"1", "2", "5"}) {
                const RedirectedResult r = runCompanion(
                    folder, {"analyse", "--data", "data.txt", "--dist", "dist.txt", "--species", std::to_string(n),
                             "--simulations", std::to_string(simulations), classes,
                             std::string(classes) == "--limits" ? "0,0.5,1.5,2,3" : "7", "--csv", "-", "--threads",
                             threads});
                ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;
                bytes.push_back(r.output);
            }
            // Five limits make 4 classes, so 2001 lines; seven equal-pair classes make 3501.
            EXPECT_EQ(linesOf(bytes[0]).size(), 1u + simulations * (std::string(classes) == "--limits" ? 4 : 7));
            EXPECT_EQ(bytes[1], bytes[0]);
            EXPECT_EQ(bytes[2], bytes[0]);
        }
    }
}

// Splits one result table into two files and requires the same summary from the pieces as from the
// whole, both on standard output and in the written table.
TEST(StudyCommandsSummary, ShardsMergeAsOneTable) {
    ScratchFolder folder;
    writeStudy(folder, 60);
    const RedirectedResult whole =
        runCompanion(folder, {"analyse", "--data", "data.txt", "--dist", "dist.txt", "--species", "20", "--simulations",
                              "60", "--limits", "0,2,4,6", "--csv", "all.csv"});
    ASSERT_EQ(whole.exitStatus, 0) << whole.errorOutput;
    const std::vector<std::string> lines = linesOf(folder.read("all.csv"));
    std::string first = lines[0] + "\n", second = lines[0] + "\n";
    // Rows 1 and 2 go to the first file, 3 to 6 to the second, 7 to 9 to the first, and so on.
    // Neither file is an unbroken run of rows, so merging has to bring them together by what they
    // contain. Each file starts with its own copy of the header.
    for (std::size_t k = 1; k < lines.size(); ++k) (k % 7 < 3 ? first : second) += lines[k] + "\n";
    folder.write("second.csv", second);
    folder.write("first.csv", first);
    // The files are named in reverse order on purpose. As the results are compared as text, even
    // rounding that depended on the order of reading could show up.
    const RedirectedResult merged = runCompanion(folder, {"summary", "second.csv", "first.csv", "--out", "merged.csv"});
    const RedirectedResult single = runCompanion(folder, {"summary", "all.csv", "--out", "single.csv"});
    ASSERT_EQ(merged.exitStatus, 0) << merged.errorOutput;
    EXPECT_EQ(merged.output, single.output);
    EXPECT_EQ(folder.read("merged.csv"), folder.read("single.csv"));
    // The same rows twice are refused, naming the simulation.
    const RedirectedResult twice = runCompanion(folder, {"summary", "all.csv", "first.csv"});
    EXPECT_NE(twice.exitStatus, 0);
    EXPECT_NE(twice.errorOutput.find("appears more than once"), std::string::npos) << twice.errorOutput;
}

// Puts quotes around each cell, so that a,b becomes "a","b". It splits at each comma and escapes
// nothing, so it suits only lines whose cells contain neither commas nor quotes.
std::string quotedCells(const std::string& line) {
    std::string text = "\"";
    for (const char c : line) text += c == ',' ? std::string("\",\"") : std::string(1, c);
    return text + "\"";
}

// Builds one good pair of tables, a.csv with b.csv, and variants of the second half that each
// spoil the merge in one way. The refusal must name the reason, since a bare failure could have
// another cause.
TEST(StudyCommandsSummary, TablesOfDifferentStudiesOrWithGapsAreRefused) {
    ScratchFolder folder;
    writeStudy(folder, 60);
    folder.write("small-dist.txt", "0 1 3 3\r\n1 0 3 3\r\n3 3 0 1\r\n3 3 1 0\r\n");
    folder.write("small-data.txt", "1 2 3 5\r\n2 2 4 1\r\n");
    // Writes one table from the shared 20-species study. The ASSERT inside returns from this
    // lambda only, so after a failure the test itself goes on and the later comparisons may fail
    // as a consequence.
    const auto analyse = [&](const std::string& csv, std::vector<std::string> more, const char* limits = "0,2,4,6") {
        std::vector<std::string> arguments = {
            "analyse",       "--data", "data.txt", "--dist", "dist.txt", "--species", "20",
            "--simulations", "60",     "--limits", limits,   "--csv",    csv};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const RedirectedResult r = runCompanion(folder, arguments);
        ASSERT_EQ(r.exitStatus, 0) << csv << ": " << r.errorOutput;
    };
    analyse("a.csv", {"--range", "1-30"});
    analyse("b.csv", {"--range", "31-60"});
    // Simulations 21 to 30 are also in a.csv, so a merge would count them twice; the next table
    // instead leaves 31 to 40 uncovered.
    analyse("overlap.csv", {"--range", "21-40"});
    analyse("late.csv", {"--range", "41-60"});
    analyse("limits.csv", {"--range", "31-60"}, "0,2,5,6");
    analyse("permuted.csv", {"--range", "31-60", "--permutations", "99"});
    // The two seed tables are compared with each other and not with a.csv. Both use 99
    // permutations, so the seed is the setting that differs between them, apart from the range.
    analyse("seed1.csv", {"--range", "1-30", "--permutations", "99", "--seed", "1"});
    analyse("seed2.csv", {"--range", "31-60", "--permutations", "99", "--seed", "2"});
    analyse("greater.csv", {"--range", "31-60", "--alternative", "greater"});
    // Called directly because the lambda is fixed to the 20-species files. The limits are kept the
    // same, so that the number of species is what gives this table away.
    ASSERT_EQ(runCompanion(folder, {"analyse", "--data", "small-data.txt", "--dist", "small-dist.txt", "--species", "4",
                                    "--simulations", "2", "--limits", "0,2,4,6", "--csv", "small.csv"})
                  .exitStatus,
              0);
    const std::vector<std::string> b = linesOf(folder.read("b.csv"));
    folder.write("header.csv", b[0] + "\n");
    // Written back by a spreadsheet: a byte order mark and quoted cells.
    std::string quoted = "\xEF\xBB\xBF";
    for (const std::string& line : b) quoted += quotedCells(line) + "\r\n";
    folder.write("quoted.csv", quoted);
    std::string twice;
    for (const std::string& line : b) twice += line + (twice.empty() ? ",I\n" : ",0\n");
    folder.write("twice.csv", twice);

    // The control case: a.csv and b.csv do merge, so the refusals below come from what differs in
    // the second table. Its output is also the reference for the quoted copy.
    const RedirectedResult whole = runCompanion(folder, {"summary", "a.csv", "b.csv"});
    ASSERT_EQ(whole.exitStatus, 0) << whole.errorOutput;
    const RedirectedResult fromQuoted = runCompanion(folder, {"summary", "a.csv", "quoted.csv"});
    EXPECT_EQ(fromQuoted.exitStatus, 0) << fromQuoted.errorOutput;
    EXPECT_EQ(fromQuoted.output, whole.output);
    // Each message is looked for as a part of standard error, so an entry may stop in
    // mid-sentence. The small.csv case also repeats simulation 1 of a.csv, yet the message
    // expected is the one about different studies.
    const struct {
        const char* second;
        const char* message;
    } cases[] = {
        {"limits.csv", "tables of different studies: class 2 has bounds 2 to 4, "},
        {"permuted.csv", "tables of different studies: permutations 0 in a.csv, 99 in permuted.csv (simulation 31)"},
        {"greater.csv", "tables of different studies: alternative two-sided in a.csv, greater in greater.csv"},
        {"small.csv", "tables of different studies: species 20 in a.csv, 4 in small.csv (simulation 1)"},
        {"late.csv", "simulations 31 to 40 are missing: a.csv holds simulation 30, late.csv simulation 41"},
        {"overlap.csv", "simulation 21, class 1 appears more than once: in a.csv and in overlap.csv"},
        {"a.csv", "simulation 1, class 1 appears more than once: in a.csv and in a.csv"},
        {"header.csv", "header.csv: holds no simulation, only its header"},
        {"twice.csv", "twice.csv, line 1: the header names the column \"I\" twice"},
    };
    for (const auto& c : cases) {
        const RedirectedResult r = runCompanion(folder, {"summary", "a.csv", c.second});
        EXPECT_NE(r.exitStatus, 0) << c.second;
        EXPECT_NE(r.errorOutput.find(c.message), std::string::npos)
            << r.errorOutput << "\nwhere expected: " << c.message;
    }
    const RedirectedResult seeds = runCompanion(folder, {"summary", "seed1.csv", "seed2.csv"});
    EXPECT_NE(seeds.errorOutput.find("tables of different studies: seed 1 in seed1.csv, 2 in seed2.csv"),
              std::string::npos)
        << seeds.errorOutput;
}

// Writes the table and the classic files from one run, then requires their summaries to agree as
// far as the classic files' rounding allows.
TEST(StudyCommandsSummary, ClassicFilesReadAsTheirCsv) {
    ScratchFolder folder;
    writeStudy(folder, 30);
    const RedirectedResult run =
        runCompanion(folder, {"analyse", "--data", "data.txt", "--dist", "dist.txt", "--species", "20", "--simulations",
                              "30", "--limits", "0,2,4,6", "--classic", "--csv", "all.csv", "--stats", "moran.txt",
                              "--corr", "correl.txt"});
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    const RedirectedResult fromCsv = runCompanion(folder, {"summary", "all.csv", "--out", "-"});
    // The class and species counts are given as options here, while the summary of the CSV needs
    // neither.
    const RedirectedResult fromClassic = runCompanion(
        folder,
        {"summary", "--stats", "moran.txt", "--corr", "correl.txt", "--classes", "3", "--species", "20", "--out", "-"});
    ASSERT_EQ(fromClassic.exitStatus, 0) << fromClassic.errorOutput;
    // Three decimals in the classic files: the means agree to about 0.0005.
    const auto cells = [](const std::string& line) {
        // Splits at commas only; an empty cell at the very end of a line is dropped.
        std::vector<std::string> c;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, ',');) c.push_back(cell);
        return c;
    };
    const std::vector<std::string> a = linesOf(fromCsv.output), b = linesOf(fromClassic.output);
    ASSERT_EQ(a.size(), b.size());
    // Skips the header and the last line, which stands for the whole correlograms and not for a
    // class.
    for (std::size_t k = 1; k + 1 < a.size(); ++k) {
        const std::vector<std::string> x = cells(a[k]), y = cells(b[k]);
        // Rounding to three decimals moves a value by at most 0.0005, and therefore their mean by
        // no more than that. The remaining 0.0001 leaves room for the rounding of the printed
        // means.
        EXPECT_NEAR(std::stod(x[8]), std::stod(y[8]), 6e-4) << a[k] << "\n" << b[k];  // mean I
        EXPECT_EQ(x[20], y[20]) << "share significant, class " << k;
    }
    // Thirty simulations of 3 classes give 90 results, and 90 leaves 2 over when divided by 4, so
    // the wrong class count can be detected.
    const RedirectedResult mismatch =
        runCompanion(folder, {"summary", "--stats", "moran.txt", "--corr", "correl.txt", "--classes", "4"});
    EXPECT_NE(mismatch.exitStatus, 0);
    EXPECT_NE(mismatch.errorOutput.find("not a multiple of the 4 classes"), std::string::npos) << mismatch.errorOutput;
}

// Independent normal values on the sample study's matrix: how often each
// class rejects at alpha 0.05 with the normal approximation.
TEST(StudyCommandsSummary, NullStudyRejectionShares) {
    ScratchFolder folder;
    // This overload throws when the copy fails, so a missing sample matrix ends the test here.
    std::filesystem::copy_file(std::string(VARDELM_SOURCE_DIR) + "/examples/dist.txt", folder.file("dist.txt"));
    std::mt19937_64 random(5);
    std::normal_distribution<double> normal;
    std::ostringstream data;
    data.precision(17);
    // Enough for a narrow band: at a true share of 0.05 the standard error is sqrt(0.05 x 0.95 /
    // 4000), about 0.0034, so chance alone hardly reaches 0.03 or 0.08.
    const std::size_t simulations = 4000;
    for (std::size_t s = 0; s < simulations; ++s) {
        for (std::size_t a = 0; a < 30; ++a) data << (a ? " " : "") << normal(random);
        data << "\r\n";
    }
    folder.write("data.txt", data.str());
    const RedirectedResult run =
        runCompanion(folder, {"analyse", "--data", "data.txt", "--dist", "dist.txt", "--species", "30", "--simulations",
                              "4000", "--limits", "0,0.4,0.8,1.2,1.6,1.99,2.01", "--csv", "null.csv"});
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    const RedirectedResult summary = runCompanion(folder, {"summary", "null.csv", "--out", "-"});
    const std::vector<std::string> lines = linesOf(summary.output);
    // The header, one line for each of the 6 classes between the seven limits, and one for the
    // whole correlograms. The loop relies on that last line being present.
    ASSERT_EQ(lines.size(), 8u);
    std::string figures;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        std::vector<std::string> c;
        std::stringstream s(lines[k]);
        for (std::string cell; std::getline(s, cell, ',');) c.push_back(cell);
        const double share = std::stod(c[20]);
        figures += c[1] + " " + c[20] + "; ";
        // A p-value gone wrong (one-sided, or z against the wrong E(I))
        // leaves this band; the normal approximation stays within it.
        if (k < lines.size() - 1) {
            EXPECT_GT(share, 0.03) << lines[k];
            EXPECT_LT(share, 0.08) << lines[k];
        } else {
            // With exact p-values Bonferroni would hold this share at or below 0.05. The band
            // starts there because the test expects the normal approximation to reject somewhat
            // too often in the far tails that the corrected threshold uses.
            EXPECT_GT(share, 0.05) << lines[k];  // whole correlograms, Bonferroni
            EXPECT_LT(share, 0.15) << lines[k];
        }
    }
    // Keeps the figures in the test report as well, where they can be read after a passing run.
    RecordProperty("rejection_shares", figures);
    std::printf("null study, share significant at 0.05 by class (all = whole correlograms): %s\n", figures.c_str());
}

// Asks the shell to look the name up without running the program; both output streams are
// discarded and only the exit status counts.
bool programOnPath(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Picture tools are installed by scripts/install-deps.sh in CI, where their
// absence is a failure; elsewhere the test is skipped with a message.
#define REQUIRE_PROGRAM(name)                                                          \
    do {                                                                               \
        if (!programOnPath(name)) {                                                    \
            const char* ci = std::getenv("CI");                                        \
            if (ci && std::string(ci) == "true") FAIL() << name << " is missing";      \
            GTEST_SKIP() << name << " is not installed: the rendering is not checked"; \
        }                                                                              \
    } while (false)

// The share of pixels of `image` close to `r, g, b`.
double shareOfColour(const companion::Image& image, int r, int g, int b) {
    // A pixel counts when each of its three channels is less than 24 from the target, which allows
    // for small differences in blending between renderers.
    std::size_t near = 0;
    for (std::size_t p = 0; p < image.rgb.size(); p += 3)
        if (std::abs(image.rgb[p] - r) < 24 && std::abs(image.rgb[p + 1] - g) < 24 &&
            std::abs(image.rgb[p + 2] - b) < 24)
            ++near;
    // The bytes come three to a pixel. An image with no pixels gives 0/0, a NaN, which fails the
    // comparisons made with it.
    return static_cast<double>(near) / static_cast<double>(image.rgb.size() / 3);
}

// Draws one summary picture with two independent renderers, checks that the main elements appear
// in each, and then compares the two images pixel by pixel.
TEST(StudyCommandsPicture, RendersAlikeInRsvgAndChromium) {
    // These must stand in the test body itself, since the macro skips or fails by returning from
    // the function it is expanded in.
    REQUIRE_PROGRAM("rsvg-convert");
    REQUIRE_PROGRAM("chromium");
    ScratchFolder folder;
    writeStudy(folder, 60);
    ASSERT_EQ(runCompanion(folder, {"analyse", "--data", "data.txt", "--dist", "dist.txt", "--species", "20",
                                    "--simulations", "60", "--limits", "0,2,4,6", "--csv", "all.csv"})
                  .exitStatus,
              0);
    const RedirectedResult summary = runCompanion(folder, {"summary", "all.csv", "--svg", "study.svg", "--plot"});
    ASSERT_EQ(summary.exitStatus, 0) << summary.errorOutput;
    const std::string svg = folder.read("study.svg");
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_EQ(svg.find("@font-face"), std::string::npos);
    EXPECT_EQ(svg.find("href"), std::string::npos);  // nothing external
    EXPECT_NE(summary.output.find("o mean"), std::string::npos) << summary.output;

    ASSERT_EQ(
        std::system(
            ("rsvg-convert -w 760 -h 480 -o " + folder.file("rsvg.png") + " " + folder.file("study.svg")).c_str()),
        0);
    // The profile lives in the scratch folder, so the browser neither reads nor changes the user's
    // own. The window has the size given to rsvg-convert, which the pixel comparison depends on.
    std::string chromium =
        "chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --hide-scrollbars --user-data-dir=" +
        folder.file("profile") + " --screenshot=" + folder.file("chromium.png") + " --window-size=760,480 ";
    // Chromium refuses to start as root with its sandbox on, which is the usual situation inside a
    // container.
    if (::geteuid() == 0) chromium += "--no-sandbox ";
    chromium += "file://" + folder.file("study.svg") + " >" + folder.file("chromium.log") + " 2>&1";
    ASSERT_EQ(std::system(chromium.c_str()), 0) << folder.read("chromium.log");

    const auto rsvg = companion::readPng(folder.read("rsvg.png"));
    const auto browser = companion::readPng(folder.read("chromium.png"));
    ASSERT_TRUE(rsvg && browser);
    ASSERT_EQ(rsvg->width, 760);
    ASSERT_EQ(browser->width, 760);
    // Equal dimensions are a precondition of the loop below, which uses one index for both pixel
    // buffers.
    ASSERT_EQ(rsvg->height, browser->height);
    // Both draw the band, the mean line and the E(I) line in their colours.
    for (const companion::Image* image : {&*rsvg, &*browser}) {
        // The colour is the mean line's at a quarter strength over white: 0.75 x 255 + 0.25 x 0 =
        // 191 (bf), with 0x72 it gives 220 (dc), and with 0xb2 it gives 236 (ec).
        EXPECT_GT(shareOfColour(*image, 0xbf, 0xdc, 0xec), 0.02);    // the band, 25 % over white
        // Lines cover little area: at 760 by 480 this asks for about 365 pixels, and the next
        // check for about 110.
        EXPECT_GT(shareOfColour(*image, 0x00, 0x72, 0xb2), 0.001);   // the mean
        EXPECT_GT(shareOfColour(*image, 0x55, 0x55, 0x55), 0.0003);  // E(I)
    }
    // And the same picture: pixels differ only at the edges of shapes and
    // letters, where the two smooth differently.
    std::size_t different = 0;
    // `d` is the largest difference among the three channels, so a change of hue counts even when
    // the brightness stays similar.
    for (std::size_t p = 0; p < rsvg->rgb.size(); p += 3) {
        int d = 0;
        for (int k = 0; k < 3; ++k)
            d = std::max(d, std::abs(rsvg->rgb[p + static_cast<std::size_t>(k)] -
                                     browser->rgb[p + static_cast<std::size_t>(k)]));
        if (d > 64) ++different;
    }
    // At 760 by 480 this tolerates just under 11,000 differing pixels; a shifted or missing shape
    // adds to the same count as the smoothed edges.
    EXPECT_LT(static_cast<double>(different) / static_cast<double>(rsvg->rgb.size() / 3), 0.03);
}

}  // namespace
