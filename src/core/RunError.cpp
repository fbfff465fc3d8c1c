#include "core/RunError.h"

#include <array>
#include <cstring>
#include <utility>

namespace vardelm {

namespace {

// The size is written out: a row beyond 25 does not compile, and a missing one leaves a pair of 0
// and an empty text.
constexpr std::array<std::pair<int, std::string_view>, 25> kMessages{{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {255, "Unprintable error"},
}};

// The report's location is SSSS:OOOO: the segment names the source file that
// raised the failure (its place in this list, counted from 1; 0 for a file
// not listed) and the offset is the line in that file, both in hexadecimal.
// A place is never reused: "stats/FastEvaluation.cpp" raises nothing now, and
// its place keeps the numbers of the files after it.
constexpr std::array<std::string_view, 40> kSegments{{
    "run/AnalysisRun.cpp",
    "console/ConsoleDialog.cpp",
    "text/NumberSyntax.cpp",
    "console/ReplyParsing.cpp",
    "core/Tables.cpp",
    "run/Termination.cpp",
    "run/Restart.cpp",
    "console/Terminal.cpp",
    "core/RunError.cpp",
    "core/Arithmetic.cpp",
    "stats/Moments.cpp",
    "stats/ClassWeights.cpp",
    "stats/MoranStatistics.cpp",
    "stats/FastEvaluation.cpp",
    "host/FileNames.cpp",
    "host/HostFiles.cpp",
    "input/NumberReader.cpp",
    "input/DataFile.cpp",
    "input/DistanceFile.cpp",
    "text/FixedField.cpp",
    "host/AppendFile.cpp",
    "output/StatisticsFile.cpp",
    "output/CorrelogramFile.cpp",
    "text/FreeLayout.cpp",
    "console/ReplyEditor.cpp",
    "console/KeyDecoder.cpp",
    "console/ScreenModel.cpp",
    "input/ItemReader.cpp",
    "stats/ClassLimits.cpp",
    "text/CodePage437.cpp",
}};

std::uint16_t segmentOf(const std::string_view path) {
    for (std::size_t i = 0; i < kSegments.size(); ++i) {
        const std::string_view name = kSegments[i];
        if (name.empty()) continue;
        if (path.size() >= name.size() && path.substr(path.size() - name.size()) == name)
            return static_cast<std::uint16_t>(i + 1);
    }
    return 0;
}

}  // namespace

std::string_view failureMessage(int number) {
    for (const auto& [n, text] : kMessages)
        if (n == number) return text;
    return "Unprintable error";
}

// The default argument is evaluated where `fail` is called, so the location is the caller's.
void fail(int number, std::source_location where) {
    throw RunError{static_cast<std::uint16_t>(number), segmentOf(where.file_name()),
                   static_cast<std::uint16_t>(where.line())};
}

void fail(const int number, const FailureSite site) {
    throw RunError{static_cast<std::uint16_t>(number), segmentOf(site.file), site.line};
}

}  // namespace vardelm
