// Eight runs started at once, appending to the same two result files, again
// and again: every run ends regularly, and each file is made of whole
// simulations only, every simulation of every run present once, each run's
// simulations in their order. The simulations are told apart by their values,
// each run having a data file of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "output/FaultRun.h"
#include "support/RedirectedRun.h"
#include "support/TerminalHarness.h"

namespace {

using namespace fault;

constexpr int kRuns = 8;
constexpr int kRounds = 50;
constexpr RunShape kShape{10, 8, 4};

std::string dataName(int run) { return "DATA" + std::to_string(run) + ".TXT"; }

// Values with three decimals, different for every run and simulation.
void writeDataFiles(const ScratchFolder& folder) {
    std::uint32_t state = 12345;
    for (int run = 0; run < kRuns; ++run) {
        std::ostringstream data;
        for (int i = 0; i < kShape.simulations; ++i) {
            for (int a = 0; a < kShape.species; ++a) {
                state = state * 1664525u + 1013904223u;
                data << (state >> 8) % 10000 / 1000.0 << ' ';
            }
            data << "\r\n";
        }
        folder.write(dataName(run), data.str());
    }
}

RedirectedRun runIn(const ScratchFolder& folder, int run, const std::string& statistics,
                    const std::string& correlograms) {
    RedirectedRun start;
    start.program = VARDELM_BINARY;
    start.workingDirectory = folder.path;
    start.input = repliesFor(kShape, statistics, correlograms, dataName(run));
    start.timeout = Milliseconds{60000};
    return start;
}

// The text of each simulation in a file that one run wrote alone.
std::vector<std::string> simulationsOf(const std::string& text, std::size_t linesPerSimulation) {
    const std::vector<std::string> lines = linesOf(text);
    std::vector<std::string> simulations;
    for (std::size_t i = 0; i + linesPerSimulation <= lines.size(); i += linesPerSimulation) {
        std::string simulation;
        for (std::size_t k = 0; k < linesPerSimulation; ++k) simulation += lines[i + k];
        simulations.push_back(simulation);
    }
    return simulations;
}

// Empty when `text` is the simulations of every run, each whole and once,
// each run's in their order; otherwise where it is not.
std::string checkMadeOf(const std::string& text, const std::vector<std::vector<std::string>>& runs) {
    std::vector<std::size_t> next(runs.size(), 0);
    std::size_t position = 0;
    while (position < text.size()) {
        bool found = false;
        for (std::size_t run = 0; run < runs.size() && !found; ++run) {
            if (next[run] == runs[run].size()) continue;
            const std::string& simulation = runs[run][next[run]];
            if (text.compare(position, simulation.size(), simulation) != 0) continue;
            position += simulation.size();
            ++next[run];
            found = true;
        }
        if (!found) return "no run's next simulation at byte " + std::to_string(position);
    }
    for (std::size_t run = 0; run < runs.size(); ++run)
        if (next[run] != runs[run].size())
            return "run " + std::to_string(run) + " has " + std::to_string(next[run]) + " simulations";
    return "";
}

TEST(ConcurrentAppend, EveryRunsSimulationsAreInBothFilesWhole) {
    ScratchFolder folder;
    writeInputFiles(folder.path, kShape);
    writeDataFiles(folder);

    // Each run alone, into files of its own.
    std::vector<std::vector<std::string>> statistics, correlograms;
    std::set<std::string> distinct;
    for (int run = 0; run < kRuns; ++run) {
        const std::string s = "S" + std::to_string(run) + ".TXT", c = "C" + std::to_string(run) + ".TXT";
        ASSERT_EQ(runRedirected(runIn(folder, run, s, c)).exitStatus, 0);
        statistics.push_back(simulationsOf(folder.read(s), static_cast<std::size_t>(kShape.classes)));
        correlograms.push_back(simulationsOf(folder.read(c), 1));
        ASSERT_EQ(statistics.back().size(), static_cast<std::size_t>(kShape.simulations));
        ASSERT_EQ(correlograms.back().size(), static_cast<std::size_t>(kShape.simulations));
        distinct.insert(statistics.back().begin(), statistics.back().end());
        distinct.insert(correlograms.back().begin(), correlograms.back().end());
    }
    // Equal lengths and no two alike: a simulation is found by its text alone.
    ASSERT_EQ(distinct.size(), static_cast<std::size_t>(2 * kRuns * kShape.simulations));
    for (const auto& run : statistics)
        for (const std::string& simulation : run) ASSERT_EQ(simulation.size(), statistics[0][0].size());
    for (const auto& run : correlograms)
        for (const std::string& simulation : run) ASSERT_EQ(simulation.size(), correlograms[0][0].size());

    for (int round = 0; round < kRounds; ++round) {
        std::vector<RedirectedResult> results(kRuns);
        std::vector<std::thread> runs;
        for (int run = 0; run < kRuns; ++run)
            runs.emplace_back([&, run] { results[run] = runRedirected(runIn(folder, run, "STATS.TXT", "CORR.TXT")); });
        for (std::thread& run : runs) run.join();
        for (int run = 0; run < kRuns; ++run)
            ASSERT_EQ(results[run].exitStatus, 0) << "round " << round << ", run " << run << results[run].output;
        ASSERT_EQ(checkMadeOf(folder.read("STATS.TXT"), statistics), "") << "statistics, round " << round;
        ASSERT_EQ(checkMadeOf(folder.read("CORR.TXT"), correlograms), "") << "correlograms, round " << round;
        ::unlink(folder.file("STATS.TXT").c_str());
        ::unlink(folder.file("CORR.TXT").c_str());
    }
}

}  // namespace
