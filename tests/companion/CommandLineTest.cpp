// The command line of `vardelm` as a script meets it: help and version,
// refused options and files named in the message, nothing left behind by a
// run that fails, standard input and output.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "CompanionRun.h"

namespace {

using companion::linesOf;
using companion::runCompanion;

// Four species, two simulations; distances 1 within {1,2} and {3,4}, 3 across.
const char* kDistances = "0 1 3 3\r\n1 0 3 3\r\n3 3 0 1\r\n3 3 1 0\r\n";
// One simulation a line and one value per species, so a complete file holds 2 x 4 = 8 values.
const char* kData = "1 2 3 5\r\n2 2 4 1\r\n";

// A valid command line that the tests bend to their case. They overwrite elements by position: 4
// is the distance file and 10 the limits, so an option inserted ahead of these would shift what
// they change. The limits 0,2,4 make two classes, the first with the 2 pairs at distance 1, the
// second with the 4 pairs at distance 3.
std::vector<std::string> analyseArguments(const std::string& data, const std::string& csv) {
    return {"analyse",       "--data", data,       "--dist", "dist.txt", "--species", "4",
            "--simulations", "2",      "--limits", "0,2,4",  "--csv",    csv};
}

// Runs in an empty folder: neither the version nor a command's help may depend on input files.
TEST(CommandLine, HelpAndVersion) {
    ScratchFolder folder;
    const RedirectedResult version = runCompanion(folder, {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    // The project's version and the commit of the build: 12 hexadecimal digits,
    // marked when the sources held changes not committed, or "unknown" outside
    // a repository.
    const std::regex versionLine("vardelm " + std::regex_replace(VARDELM_PROJECT_VERSION, std::regex("\\."), "\\.") +
                                 " \\(commit ([0-9a-f]{12}(, with uncommitted changes)?|unknown)\\)\n");
    // regex_match must cover the whole output, so an extra line before or after the version fails.
    // The dots of the project version were escaped above, as a bare dot would match any character.
    EXPECT_TRUE(std::regex_match(version.output, versionLine)) << version.output;
    for (const char* command : {"classes", "analyse", "summary"}) {
        const RedirectedResult help = runCompanion(folder, {command, "--help"});
        EXPECT_EQ(help.exitStatus, 0) << command;
        EXPECT_NE(help.output.find(std::string("vardelm ") + command), std::string::npos) << help.output;
        EXPECT_TRUE(help.errorOutput.empty()) << help.errorOutput;
    }
}

// Each refused command line differs from a working one in the point under test, so the message can
// be tied to that point. The second half turns to input that looks similar but must be accepted.
TEST(CommandLine, RefusalsNameWhatIsWrong) {
    ScratchFolder folder;
    folder.write("dist.txt", kDistances);
    folder.write("data.txt", kData);
    // One value too few here and one too many in the next file: 7 and 9 where 8 are due.
    folder.write("short.txt", "1 2 3 5\r\n2 2 4\r\n");
    folder.write("long.txt", "1 2 3 5\r\n2 2 4 1 7\r\n");
    folder.write("bad.txt", "1 2 3 5\r\n2 2 1E400 1\r\n");
    // Items the classic rules read as 0, as 12 or as two values.
    folder.write("na.txt", "1 2 3 5\r\n2 NA 4 1\r\n");
    folder.write("trailing.txt", "1 2 3 5\r\n2 12abc 4 1\r\n");
    folder.write("comma.txt", "0 1 3 3\r\n1 0 3 3\r\n3 3 0 1,5\r\n3 3 1,5 0\r\n");
    std::vector<std::string> commaDistances = analyseArguments("data.txt", "out.csv");
    commaDistances[4] = "comma.txt";
    // A command line and a fragment its error output has to contain; the text around the fragment
    // is left free.
    struct Case {
        std::vector<std::string> arguments;
        const char* named;  // must appear in the message
    };
    std::vector<std::string> unknown = analyseArguments("data.txt", "out.csv");
    unknown.push_back("--bogus");
    // Written out in full, since the helper always supplies --dist.
    std::vector<std::string> missing = {"analyse", "--data",   "data.txt", "--species", "4",      "--simulations",
                                        "2",       "--limits", "0,2,4",    "--csv",     "out.csv"};
    std::vector<std::string> badLimit = analyseArguments("data.txt", "out.csv");
    badLimit[10] = "0,x,4";
    std::vector<std::string> rangeAndClassic = analyseArguments("data.txt", "out.csv");
    // --classic is given as well, so that --range is what stands in the way and not the absence of
    // the classic rules, which the next case covers.
    for (const char* extra : {"--range", "1-1", "--classic", "--stats", "m.txt", "--corr", "c.txt"})
        rangeAndClassic.push_back(extra);
    std::vector<std::string> classicFilesAlone = analyseArguments("data.txt", "out.csv");
    for (const char* extra : {"--stats", "m.txt", "--corr", "c.txt"}) classicFilesAlone.push_back(extra);
    std::vector<std::string> fallingLimits = analyseArguments("data.txt", "out.csv");
    // Equal neighbours are refused like falling ones: limit 3 has to lie above limit 2, and 2 is
    // not above 2.
    fallingLimits[10] = "0,2,2,4";
    std::vector<std::string> classicItem = analyseArguments("data.txt", "out.csv");
    classicItem[10] = "0,2e,4";  // a reply the dialogue reads; not a number under vardelm's rules
    std::vector<std::string> noPairInAnyClass = analyseArguments("data.txt", "out.csv");
    // Distances are 1 or 3, so all 4 x 3 / 2 = 6 pairs lie below the first limit, 4. The limits
    // themselves are well formed; only the distances show that the classes are empty.
    noPairInAnyClass[10] = "4,5,6";
    std::vector<std::string> unknownAlternative = analyseArguments("data.txt", "out.csv");
    for (const char* extra : {"--alternative", "two.sided"}) unknownAlternative.push_back(extra);
    std::vector<std::string> bothStandardInput = analyseArguments("-", "out.csv");
    // Standard input can be read only once, so it cannot serve both files.
    bothStandardInput[4] = "-";
    const Case cases[] = {
        {rangeAndClassic, "--stats and --corr hold a whole study"},
        {bothStandardInput, "only one of --data, --dist"},
        {unknown, "--bogus"},
        {missing, "--dist"},
        {badLimit, "limit 2 (\"x\")"},
        {classicFilesAlone,
         "--stats and --corr write the classic files, whose classes follow the classic rules: "
         "add --classic"},
        {fallingLimits, "--limits: limit 3 (2) is not above limit 2 (2): limits must rise"},
        {classicItem, "--limits: limit 2 (\"2e\") is not a number"},
        {noPairInAnyClass,
         "every class is empty: no pair of species lies from 4 to 6 (6 of the 6 pairs lie below "
         "the first limit, 0 above the last)"},
        {unknownAlternative, "--alternative"},
        {analyseArguments("short.txt", "out.csv"), "short.txt holds 7 values where NSIM x N = 2 x 4 = 8"},
        {analyseArguments("long.txt", "out.csv"), "long.txt holds 9 values where NSIM x N = 2 x 4 = 8"},
        {analyseArguments("bad.txt", "out.csv"), "bad.txt:2: value 7, \"1E400\", is beyond the range of doubles"},
        {analyseArguments("absent.txt", "out.csv"), "absent.txt: No such file or directory"},
        {analyseArguments("na.txt", "out.csv"), "na.txt:2: value 6, \"NA\", is not a number"},
        {analyseArguments("trailing.txt", "out.csv"), "trailing.txt:2: value 6, \"12abc\", is not a number"},
        {commaDistances, "comma.txt:3: value 12, \"1,5\", is not a number (a decimal point, not a comma"},
    };
    // The cases share one folder, so out.csv must be absent after each of them. Standard output
    // must stay empty too: a script that pipes it gets no partial table, and the reason goes to
    // the error output.
    for (const Case& c : cases) {
        const RedirectedResult result = runCompanion(folder, c.arguments);
        EXPECT_NE(result.exitStatus, 0) << c.named;
        EXPECT_NE(result.errorOutput.find(c.named), std::string::npos) << result.errorOutput;
        EXPECT_TRUE(result.output.empty()) << result.output;
        EXPECT_FALSE(folder.exists("out.csv")) << c.named;
    }
    // The classic rules read the items as the classic program does: NA as 0.
    std::vector<std::string> classic = analyseArguments("na.txt", "-");
    // With "-" as the CSV name the table arrives on standard output, where the two runs can be
    // compared directly.
    classic.push_back("--classic");
    folder.write("zero.txt", "1 2 3 5\r\n2 0 4 1\r\n");
    std::vector<std::string> zero = analyseArguments("zero.txt", "-");
    zero.push_back("--classic");
    const RedirectedResult na = runCompanion(folder, classic);
    EXPECT_EQ(na.exitStatus, 0) << na.errorOutput;
    EXPECT_EQ(na.output, runCompanion(folder, zero).output);
    // Distances beyond single precision are doubles like any other: scaled
    // by 1e39 with the limits, the classes and every I stay the same.
    folder.write("far.txt", "0 1e39 3e39 3e39\r\n1e39 0 3e39 3e39\r\n3e39 3e39 0 1e39\r\n3e39 3e39 1e39 0\r\n");
    std::vector<std::string> far = analyseArguments("data.txt", "-");
    far[4] = "far.txt";
    // The limits grow by the same factor as the distances: 1e39 still falls between 0 and 2e39,
    // and 3e39 between 2e39 and 4e39.
    far[10] = "0,2e39,4e39";
    const RedirectedResult scaled = runCompanion(folder, far);
    const RedirectedResult near = runCompanion(folder, analyseArguments("data.txt", "-"));
    ASSERT_EQ(scaled.exitStatus, 0) << scaled.errorOutput;
    // Cuts out the seventh field of each line: six steps, each to just past the next comma, skip
    // simulation, class, lower, upper, pairs and mean_distance. Whole tables would differ, because
    // limits and mean distances carry the scale.
    const auto columnI = [](const std::string& table) {
        std::string column;
        for (const std::string& line : linesOf(table)) {
            std::size_t at = 0;
            for (int k = 0; k < 6; ++k) at = line.find(',', at) + 1;
            column += line.substr(at, line.find(',', at) - at) + "\n";
        }
        return column;
    };
    EXPECT_EQ(columnI(scaled.output), columnI(near.output));
    // No temporary file stays behind either.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// The same analysis runs once through files and once through standard input and output; the bytes
// must agree, and then one copy is checked against values worked out by hand.
TEST(CommandLine, StandardInputAndOutputAndFilesAgree) {
    ScratchFolder folder;
    folder.write("dist.txt", kDistances);
    folder.write("data.txt", kData);
    const RedirectedResult toFile = runCompanion(folder, analyseArguments("data.txt", "out.csv"));
    ASSERT_EQ(toFile.exitStatus, 0) << toFile.errorOutput;
    // A table sent to a file leaves standard output empty, with no progress or summary text on it.
    EXPECT_TRUE(toFile.output.empty());
    const RedirectedResult piped = runCompanion(folder, analyseArguments("-", "-"), kData);
    ASSERT_EQ(piped.exitStatus, 0) << piped.errorOutput;
    EXPECT_EQ(piped.output, folder.read("out.csv"));
    const std::vector<std::string> lines = linesOf(piped.output);
    // The header and one line for each of the 2 x 2 pairs of simulation and class.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              "simulation,class,lower,upper,pairs,mean_distance,I,expected_I,sd,z,p_normal,reason,alternative,rules,"
              "species");
    // Values 1 2 3 5: deviations -1.75 -0.75 0.25 2.25, sum of squares 8.75;
    // class 1 holds the pairs (1,2) and (3,4) at distance 1: I = (4 / 4) 2 (1.3125 + 0.5625) / 8.75 = 3/7.
    EXPECT_EQ(lines[1].rfind("1,1,0,2,2,1,0.42857142857142855,-0.3333333333333333,", 0), 0u) << lines[1];
    // The last 21 characters: the comma that ends p_normal, an empty reason, then the alternative
    // and rules that apply when neither option is given, and the species count. The sd, z and
    // p_normal between this tail and the prefix above are not compared.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 21), ",,two-sided,vardelm,4") << lines[1];
}

}  // namespace
