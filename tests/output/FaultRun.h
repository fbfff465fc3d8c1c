// Whole runs of the program for the fault tests: input files of a chosen
// shape whose every class holds pairs, the replies that analyse them, the
// run itself in a child process of the test (so that a test can change the
// child's host first: its file calls, its limits), and the lines that a run
// without faults appends, cut at simulation boundaries.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "classic/run/AnalysisRun.h"
#include "support/RedirectedRun.h"

using namespace vardelm;

namespace fault {

struct RunShape {
    int simulations = 3;
    int species = 31;
    int classes = 30;  // at most species - 1: class C holds the pairs at distance C
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// DATA.TXT with values that differ from simulation to simulation, and
// DIST.TXT with |a - b| as the distance of species a and b.
inline void writeInputFiles(const std::string& folder, const RunShape& shape) {
    std::ostringstream data;
    for (int i = 1; i <= shape.simulations; ++i) {
        for (int a = 1; a <= shape.species; ++a) data << ((a * 37 + i * 5) % 11) + 0.25 * a << ' ';
        data << "\r\n";
    }
    writeFile(folder + "/DATA.TXT", data.str());
    std::ostringstream distances;
    for (int a = 1; a <= shape.species; ++a) {
        for (int b = 1; b <= shape.species; ++b) distances << (a > b ? a - b : b - a) << ' ';
        distances << "\r\n";
    }
    writeFile(folder + "/DIST.TXT", distances.str());
}

// The replies, each ended by a CR; the limits 0, 1.5, 2.5, ... put the pairs
// at distance C into class C.
inline std::string repliesFor(const RunShape& shape, const std::string& statistics = "STATS.TXT",
                              const std::string& correlogram = "CORR.TXT", const std::string& data = "DATA.TXT",
                              const std::string& distances = "DIST.TXT") {
    std::string replies = data + "\r" + distances + "\r" + statistics + "\r" + correlogram + "\r";
    replies += std::to_string(shape.simulations) + "\r" + std::to_string(shape.species) + "\r" +
               std::to_string(shape.classes) + "\r";
    replies += "0\r";
    for (int c = 2; c <= shape.classes + 1; ++c) replies += std::to_string(c - 1) + ".5\r";
    return replies + "N\r";
}

struct ProgramResult {
    int status = -1;  // the exit status, 128 + the signal's number, or -1 when it had to be killed
    std::string output;
};

// Runs the program in a child of the test, in `folder`, with `replies` as its
// standard input and its standard output captured. `prepare` runs in the
// child just before the program starts; `finish`, when given, runs in the
// child after it and turns the program's exit status into the child's.
inline ProgramResult runProgramInChild(const std::string& folder, const std::string& replies,
                                       const std::function<void()>& prepare = {},
                                       const std::function<int(int)>& finish = {},
                                       const Milliseconds timeout = patience(Milliseconds{60000})) {
    RedirectedRun run;
    run.body = [&] {
        if (prepare) prepare();
        char name[] = "VARDELM2.EXE";
        char* arguments[] = {name, nullptr};
        const int status = runProgram(arguments);
        return finish ? finish(status) : status;
    };
    run.workingDirectory = folder;
    run.input = replies;
    run.timeout = timeout;
    const RedirectedResult result = runRedirected(run);
    return {result.exitStatus, result.output};
}

// The lines a file holds (each ended by CR LF), and the bytes of its first
// `count` lines.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end + 2 - start));
    return lines;
}

inline std::string firstLines(const std::string& text, std::size_t count) {
    const std::vector<std::string> lines = linesOf(text);
    std::string head;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i) head += lines[i];
    return head;
}

// What a run without faults appends to both files.
struct Reference {
    std::string statistics;
    std::string correlograms;
    int classes = 0;

    // The statistics lines of the first `simulations` simulations.
    std::string statisticsOf(int simulations) const {
        return firstLines(statistics, static_cast<std::size_t>(simulations * classes));
    }
    std::string correlogramsOf(int simulations) const {
        return firstLines(correlograms, static_cast<std::size_t>(simulations));
    }
};

// Runs the shape in a folder of its own, without faults.
inline Reference referenceRun(const std::string& folder, const RunShape& shape) {
    writeInputFiles(folder, shape);
    const ProgramResult result = runProgramInChild(folder, repliesFor(shape));
    EXPECT_EQ(result.status, 0) << result.output;
    Reference reference{readFile(folder + "/STATS.TXT"), readFile(folder + "/CORR.TXT"), shape.classes};
    EXPECT_EQ(linesOf(reference.statistics).size(), static_cast<std::size_t>(shape.simulations * shape.classes));
    EXPECT_EQ(linesOf(reference.correlograms).size(), static_cast<std::size_t>(shape.simulations));
    return reference;
}

// "\r\n<message> in module VARDELM2 at address " is in the output.
inline bool reports(const std::string& output, const std::string& message) {
    return output.find("\r\n" + message + " in module VARDELM2 at address ") != std::string::npos;
}

}  // namespace fault
