// The sample analysis of examples/ run in batch, as README shows it: every
// byte of both result files and of the transcript is fixed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/RedirectedRun.h"
#include "support/TerminalHarness.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::string kExamples = std::string(VARDELM_SOURCE_DIR) + "/examples/";

TEST(SampleRun, BatchRunOfTheSampleGivesTheExpectedFiles) {
    ScratchFolder folder;
    for (const char* name : {"data.txt", "dist.txt"}) folder.write(name, readFile(kExamples + name));
    RedirectedRun run;
    run.program = VARDELM_BINARY;
    run.workingDirectory = folder.path;
    run.inputFile = kExamples + "answers.txt";
    run.timeout = Milliseconds{20000};
    const RedirectedResult result = runRedirected(run);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.output == readFile(kExamples + "expected/transcript.txt")) << "the transcript differs";
    EXPECT_TRUE(folder.read("moran.txt") == readFile(kExamples + "expected/moran.txt")) << "statistics differ";
    EXPECT_TRUE(folder.read("correl.txt") == readFile(kExamples + "expected/correl.txt")) << "correlograms differ";
}

TEST(SampleRun, ExpectedFilesHaveOneLinePerSimulationAndClass) {
    const std::string statistics = readFile(kExamples + "expected/moran.txt");
    const std::string correlograms = readFile(kExamples + "expected/correl.txt");
    EXPECT_EQ(statistics.size(), 100u * 6u * 26u);  // 100 simulations, 6 classes, 24 characters and CR LF
    EXPECT_EQ(correlograms.size(), 100u * 50u);     // 6 classes of 8 characters and CR LF
    EXPECT_EQ(statistics.find('%'), std::string::npos);
}

}  // namespace
