// Counts of every odd kind (negative, zero, fractions, a species count below
// 2) typed into the whole program: each run ends regularly with one line per
// finished simulation and class, or with a failure of the table (the index
// checks of the tables stop a walk that goes past them), and never writes
// outside a table. Run under the sanitizers, a write outside a table would
// end the program with a report on standard error.
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
