// The whole program on input files nobody checked: binary noise, an item of
// megabytes, the null device, endless NULs, named pipes. It never crashes or
// hangs: it ends regularly or with the failure that the file calls for, and
// writes nothing to standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <thread>

#include "core/RunError.h"
#include "output/FaultRun.h"
#include "support/RedirectedRun.h"
#include "support/TerminalHarness.h"

using namespace vardelm;

namespace {

using namespace fault;

RedirectedResult runIn(const ScratchFolder& folder, const std::string& replies) {
    RedirectedRun run;
    run.program = VARDELM_BINARY;
    run.workingDirectory = folder.path;
    run.input = replies;
    run.timeout = Milliseconds{20000};
    return runRedirected(run);
}

std::string noise(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Now and then only digits and separators, so that values are read and
    // the run gets as far as the statistics.
    if (random() % 2 == 0)
        for (char& c : bytes) c = "   ,\r\n0123456789.-"[static_cast<unsigned char>(c) % 18];
    return bytes;
}

TEST(RobustFiles, BinaryNoiseEndsRegularlyOrWithAFailureOfTheTable) {
    const RunShape shape{2, 5, 2};
    std::mt19937 random(7);
    for (int round = 0; round < 24; ++round) {
        ScratchFolder folder;
        folder.write("DATA.TXT", noise(random, random() % 3000));
        folder.write("DIST.TXT", noise(random, random() % 3000));
        const RedirectedResult result = runIn(folder, repliesFor(shape));
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(result.errorOutput, "");
        const int status = result.exitStatus;
        ASSERT_TRUE(status == 0 || status == 5 || status == 6 || status == 11 || status == 13 || status == 62)
            << status << "\n"
            << result.output;
        if (status != 0) {
            EXPECT_TRUE(reports(result.output, std::string(failureMessage(status)))) << result.output;
            continue;
        }
        // Every line holds three values written through their picture.
        for (const std::string& line : linesOf(folder.read("STATS.TXT"))) {
            EXPECT_EQ(line.find_first_not_of(" 0123456789.-%E+"), line.size() - 2) << line;
            EXPECT_EQ(std::count(line.begin(), line.end(), '.'), 3) << line;
            EXPECT_GE(line.size(), 26u) << line;
        }
        EXPECT_EQ(linesOf(folder.read("STATS.TXT")).size(), 4u);
        EXPECT_EQ(linesOf(folder.read("CORR.TXT")).size(), 2u);
    }
}

struct DataFileCase {
    const char* name;
    std::string dataFile;  // as typed
    int status;
    const char* message;
};

class RobustFilesDataFile : public testing::TestWithParam<DataFileCase> {};

TEST_P(RobustFilesDataFile, IsReportedBeforeAnythingIsAppended) {
    ScratchFolder folder;
    writeInputFiles(folder.path, RunShape{1, 3, 1});
    folder.write("HUGE.TXT", "1 " + std::string(2'000'000, '5') + " 2 3");
    const RedirectedResult result =
        runIn(folder, repliesFor(RunShape{1, 3, 1}, "STATS.TXT", "CORR.TXT", GetParam().dataFile));
    EXPECT_EQ(result.exitStatus, GetParam().status);
    EXPECT_TRUE(reports(result.output, GetParam().message)) << result.output;
    EXPECT_FALSE(folder.exists("STATS.TXT"));
    EXPECT_FALSE(folder.exists("CORR.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Files, RobustFilesDataFile,
                         testing::Values(DataFileCase{"ItemOfMegabytes", "HUGE.TXT", 5, "Illegal function call"},
                                         DataFileCase{"NullDevice", "/dev/null", 62, "Input past end of file"},
                                         DataFileCase{"EndlessNuls", "/dev/zero", 5, "Illegal function call"},
                                         DataFileCase{"Folder", "\\TMP", 75, "Path/File access error"}),
                         [](const auto& test) { return std::string(test.param.name); });

// Plays the program that writes into a named pipe: waits for a reader (for
// a while only, so that a run that never opens the pipe cannot hold the
// test), writes the text and closes.
void feedPipe(const std::string& path, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int descriptor = -1;
    while ((descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
        if ((errno != ENXIO && errno != EINTR) || std::chrono::steady_clock::now() > deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // ENXIO: no reader yet
    }
    ::fcntl(descriptor, F_SETFL, 0);
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(descriptor, text.data() + done, std::min<std::size_t>(100, text.size() - done));
        if (n <= 0 && errno != EINTR) break;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    ::close(descriptor);
}

// Named pipes whose writer gives the texts of plain files give the results
// of the plain files. (One simulation: each pipe is opened once, as a pipe
// cannot tell one reader's opening from the next.)
TEST(RobustFiles, NamedPipesWithAWriterGiveTheResultsOfPlainFiles) {
    const RunShape shape{1, 8, 4};
    ScratchFolder plain;
    writeInputFiles(plain.path, shape);
    ASSERT_EQ(runIn(plain, repliesFor(shape)).exitStatus, 0);

    ScratchFolder piped;
    ASSERT_EQ(::mkfifo(piped.file("DATA.TXT").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(piped.file("DIST.TXT").c_str(), 0644), 0);
    std::thread data(feedPipe, piped.file("DATA.TXT"), plain.read("DATA.TXT"));
    std::thread distances(feedPipe, piped.file("DIST.TXT"), plain.read("DIST.TXT"));
    const RedirectedResult result = runIn(piped, repliesFor(shape));
    data.join();
    distances.join();
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(piped.read("STATS.TXT"), plain.read("STATS.TXT"));
    EXPECT_EQ(piped.read("CORR.TXT"), plain.read("CORR.TXT"));
}

}  // namespace
