// Counts of every odd kind (negative, zero, fractions, a species count below
// 2) typed into the whole program: each run ends regularly with one line per
// finished simulation and class, or with a failure of the table (the index
// checks of the tables stop a walk that goes past them), and never writes
// outside a table. Run under the sanitizers, a write outside a table would
// end the program with a report on standard error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "classic/run/AnalysisRun.h"
#include "core/RunError.h"
#include "output/FaultRun.h"
#include "support/RedirectedRun.h"
#include "support/TerminalHarness.h"

using namespace vardelm;

namespace {

using namespace fault;

// The passes of a loop from 1 to `count`.
int passes(double count) { return count >= 1 ? static_cast<int>(std::floor(count)) : 0; }

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

TEST(RobustCounts, EndRegularlyOrWithAFailureOfTheTable) {
    ScratchFolder folder;
    std::string data;
    for (int k = 0; k < 400; ++k) data += std::to_string((k * 7) % 13) + "." + std::to_string(k % 10) + " ";
    folder.write("DATA.TXT", data);
    std::string distances;
    for (int k = 0; k < 400; ++k) distances += std::to_string(k % 5) + " ";
    folder.write("DIST.TXT", distances);

    for (const double simulations : {-1.0, -0.6, -0.4, 0.0, 0.5, 1.0, 2.5, 3.5}) {
        for (const double species : {-1.0, 0.0, 1.0, 2.0, 3.0, 6.0}) {
            for (const double classes : {-2.0, -1.0, 0.0, 0.5, 1.0, 2.5, 6.0}) {
                ::unlink(folder.file("STATS.TXT").c_str());
                ::unlink(folder.file("CORR.TXT").c_str());
                RedirectedRun run;
                run.program = VARDELM_BINARY;
                run.workingDirectory = folder.path;
                run.input = "DATA.TXT\rDIST.TXT\rSTATS.TXT\rCORR.TXT\r" + number(simulations) + "\r" + number(species) +
                            "\r" + number(classes) + "\r0\r1.5\r2.5\r3.5\r4.5\r5.5\r6.5\r7.5\r8.5\rN\r";
                const RedirectedResult result = runRedirected(run);
                SCOPED_TRACE("NSIM " + number(simulations) + ", N " + number(species) + ", NDC " + number(classes));
                EXPECT_EQ(result.errorOutput, "");
                const int status = result.exitStatus;
                ASSERT_TRUE(status == 0 || status == 5 || status == 6 || status == 9 || status == 11) << status << "\n"
                                                                                                      << result.output;
                if (status != 0) {
                    EXPECT_TRUE(reports(result.output, std::string(failureMessage(status)))) << result.output;
                    continue;
                }
                const std::size_t finished = static_cast<std::size_t>(passes(simulations));
                EXPECT_EQ(linesOf(folder.read("STATS.TXT")).size(),
                          finished * static_cast<std::size_t>(passes(classes)));
                EXPECT_EQ(linesOf(folder.read("CORR.TXT")).size(), finished);
            }
        }
    }
}

std::string repliesFor(const double simulations, const double species, const double classes) {
    return "DATA.TXT\rDIST.TXT\rSTATS.TXT\rCORR.TXT\r" + number(simulations) + "\r" + number(species) + "\r" +
           number(classes) + "\r0\r1.5\r2.5\r3.5\rN\r";
}

// What a run left: its status, standard output and error, and both files
// ("none" for a file not there).
struct RunRecord {
    int status = 0;
    std::string output;
    std::string errorOutput;
    std::string statistics;
    std::string correlograms;
};

// A run of the program in `mode`: the fast one is the built program, the
// straightforward one its straightforward build when that is configured, or
// the program run in that mode in a child of the test.
RunRecord runIn(const ScratchFolder& folder, const std::string& replies, const EvaluationMode mode) {
    for (const char* name : {"STATS.TXT", "CORR.TXT"}) ::unlink(folder.file(name).c_str());
    RedirectedRun run;
    if (mode == EvaluationMode::Fast) {
        run.program = VARDELM_BINARY;
    } else {
#ifdef VARDELM_REFERENCE_BINARY
        run.program = VARDELM_REFERENCE_BINARY;  // the straightforward build
#else
        run.body = [] {
            char name[] = "VARDELM2.EXE";
            char* arguments[] = {name, nullptr};
            return runProgram(arguments, EvaluationMode::Straightforward);
        };
#endif
    }
    run.workingDirectory = folder.path;
    run.input = replies;
    const RedirectedResult result = runRedirected(run);
    const auto contents = [&](const char* name) {
        return ::access(folder.file(name).c_str(), F_OK) == 0 ? folder.read(name) : std::string("none");
    };
    return {result.exitStatus, result.output, result.errorOutput, contents("STATS.TXT"), contents("CORR.TXT")};
}

void writeInputs(const ScratchFolder& folder) {
    std::string data;
    for (int k = 0; k < 60; ++k) data += std::to_string((k * 7) % 13) + "." + std::to_string(k % 10) + " ";
    folder.write("DATA.TXT", data);
    std::string distances;
    for (int k = 0; k < 60; ++k) distances += std::to_string(k % 5) + " ";
    folder.write("DIST.TXT", distances);
}

// A class count of -0.5 makes a table of limits that holds limit 0 alone;
// no limit is asked for and no class evaluated, so the run ends regularly
// with an empty statistics file and one empty correlogram line.
TEST(RobustCounts, ClassCountMinusOneHalfEndsRegularly) {
    ScratchFolder folder;
    writeInputs(folder);
    for (const EvaluationMode mode : {EvaluationMode::Fast, EvaluationMode::Straightforward}) {
        const RunRecord run = runIn(folder, repliesFor(1, 5, -0.5), mode);
        SCOPED_TRACE(mode == EvaluationMode::Fast ? "fast" : "straightforward");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.errorOutput, "");
        EXPECT_EQ(run.statistics, "");
        EXPECT_EQ(run.correlograms, "\r\n");
    }
}

// The program's fast evaluation against the straightforward one, on counts
// that are not whole, negative or -0, and species counts below 2: the same
// status, screen output and result files, byte for byte, and never a check
// of the program's own that fires (an abort with a report on standard
// error). The counts reach the bounds of every such check: the tables made
// for N, NSIM and NDC hold the simulations and classes the loops reach and
// the limits of every class evaluated (the check at the start of the fast
// evaluation), each simulation and class is a whole index inside them (the
// checks of each index), N names the distance tables (the reading of the
// distance file) and is at least 2 wherever a class is evaluated (with an
// N of 0 or 1 the mean or the kurtosis of the first simulation fails first).
TEST(RobustCounts, FastAndStraightforwardRunsAgreeOnOddCounts) {
    ScratchFolder folder;
    writeInputs(folder);
    int withStatistics = 0;
    for (const double simulations : {-0.5, -0.0, 0.5, 1.5, 2.6})
        for (const double species : {-0.0, 1.0, 2.0, 5.0})
            for (const double classes : {-0.5, -0.4, -0.0, 0.5, 0.6, 1.5, 2.5}) {
                SCOPED_TRACE("NSIM " + number(simulations) + ", N " + number(species) + ", NDC " + number(classes));
                const std::string replies = repliesFor(simulations, species, classes);
                const RunRecord fast = runIn(folder, replies, EvaluationMode::Fast);
                const RunRecord straightforward = runIn(folder, replies, EvaluationMode::Straightforward);
                EXPECT_EQ(fast.errorOutput, "");
                EXPECT_EQ(straightforward.errorOutput, "");
                EXPECT_TRUE(fast.status == 0 || fast.status == 5 || fast.status == 6 || fast.status == 9 ||
                            fast.status == 11)
                    << fast.status;
                EXPECT_EQ(fast.status, straightforward.status);
                EXPECT_EQ(fast.output, straightforward.output);
                EXPECT_EQ(fast.statistics, straightforward.statistics);
                EXPECT_EQ(fast.correlograms, straightforward.correlograms);
                withStatistics += fast.status == 0 && !fast.statistics.empty() && fast.statistics != "none";
            }
    EXPECT_EQ(withStatistics, 4);  // N 5, NSIM 1.5 or 2.6, NDC 1.5 or 2.5
}

}  // namespace
