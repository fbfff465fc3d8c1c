#include "companion/study/ClassicResults.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "companion/study/MoranFormulas.h"

namespace vardelm {

namespace {

// The views point into `text`, which must outlive them. A blank line inside the text counts as a
// line, while a newline at the very end opens no further one.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and the last line would be read for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// A blank line yields an empty list, not nothing; "0.125%12.5" yields 0.125 and 12.5, since the
// marker also ends the field before it.
std::optional<std::vector<double>> fixedFieldValues(std::string_view line) {
    std::vector<double> values;
    std::size_t k = 0;
    while (k < line.size()) {
        while (k < line.size() && line[k] == ' ') ++k;
        if (k == line.size()) break;
        // A "%" marks a value too wide for its field; the exponent form keeps
        // a blank for the sign after it.
        if (line[k] == '%') {
            ++k;
            while (k < line.size() && line[k] == ' ') ++k;
        }
        const std::size_t start = k;
        while (k < line.size() && line[k] != ' ' && line[k] != '%') ++k;
        double value = 0;
        const auto [end, error] = std::from_chars(line.data() + start, line.data() + k, value);
        // The number must use up the whole field: "1.5x" parses as 1.5 but stops early and is
        // refused, as is a marker with nothing after it.
        if (error != std::errc() || end != line.data() + k || start == k) return std::nullopt;
        values.push_back(value);
    }
    return values;
}

std::vector<StudyRow> readClassicResults(std::string_view statistics, std::string_view correlograms,
                                         const std::size_t classes, const std::optional<std::size_t> species,
                                         const Alternative alternative) {
    const std::vector<std::string_view> statisticsLines = linesOf(statistics);
    const std::vector<std::string_view> correlogramLines = linesOf(correlograms);
    if (classes == 0) throw StudyError(StudyInputKind::classes, "the class count must be at least 1");
    if (statisticsLines.size() % classes != 0)
        throw StudyError(StudyInputKind::statisticsFile, std::to_string(statisticsLines.size()) +
                                                             " lines, not a multiple of the " +
                                                             std::to_string(classes) + " classes");
    // Eight lines for four classes make two simulations; two empty files pass and yield no rows.
    const std::size_t simulations = statisticsLines.size() / classes;
    if (correlogramLines.size() != simulations)
        throw StudyError(StudyInputKind::correlogramFile, std::to_string(correlogramLines.size()) +
                                                              " lines where the statistics file holds " +
                                                              std::to_string(simulations) + " simulations");
    std::vector<StudyRow> rows;
    for (std::size_t s = 0; s < simulations; ++s) {
        const auto correlogram = fixedFieldValues(correlogramLines[s]);
        if (!correlogram || correlogram->size() != classes)
            throw StudyError(StudyInputKind::correlogramFile, "not " + std::to_string(classes) + " fields of I", s + 1);
        for (std::size_t c = 0; c < classes; ++c) {
            const std::size_t line = s * classes + c;
            const auto fields = fixedFieldValues(statisticsLines[line]);
            if (!fields || fields->size() != 3)
                throw StudyError(StudyInputKind::statisticsFile, "not three fields of I, SD and z", line + 1);
            // Both hold the same I; a value too wide for the narrower
            // correlogram field is rounded to fewer digits there.
            const double a = (*fields)[0];
            const double b = (*correlogram)[c];
            // At I = 12.5 the two may differ by 0.0005 + 0.0125 = 0.013.
            if (std::fabs(a - b) > 0.0005 + 1e-3 * std::fabs(a))
                throw StudyError(StudyInputKind::statisticsFile, "I differs from the correlogram file", line + 1);
            StudyRow row;
            row.simulation = s + 1;
            row.classNumber = c + 1;
            // NaN rather than 0, which would read as a real limit.
            row.lower = std::numeric_limits<Real>::quiet_NaN();
            row.upper = std::numeric_limits<Real>::quiet_NaN();
            row.moran.i = (*fields)[0];
            row.moran.sd = (*fields)[1];
            row.moran.z = (*fields)[2];
            row.moran.p = normalP((*fields)[2], alternative);
            row.alternative = alternative;
            // A single species would mean a division by zero in -1 / (N - 1).
            if (species && *species >= 2) row.moran.expected = moranExpectation(*species);
            rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace vardelm
