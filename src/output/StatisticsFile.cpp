#include "output/StatisticsFile.h"

#include "host/AppendFile.h"
#include "text/FixedField.h"

namespace vardelm {

void appendStatistics(const std::string_view typedName, const AnalysisTables& tables, const Real simulation,
                      const Real classes) {
    AppendFile file;
    openForAppend(file, typedName);
    writeStatisticsLines(file, tables, simulation, classes);
    close(file);
}

void writeStatisticsLines(AppendFile& file, const AnalysisTables& tables, const Real simulation, const Real classes) {
    static const FixedField field = makeFixedField(" ###.###");
    // The loop runs on a Real counter up to the class count as it stood when
    // the loop began; no pass when that is below 1.
    const Real last = classes;
    // The rows are read directly when every index the loop meets is inside
    // the tables, and through the index checks otherwise.
    const Real* const mi = wholeRow(tables.moranI, simulation, last);
    const Real* const sd = wholeRow(tables.standardDeviation, simulation, last);
    const Real* const zs = wholeRow(tables.zScore, simulation, last);
    const bool direct = mi != nullptr && sd != nullptr && zs != nullptr;
    for (Real c = 1; c <= last; c = store(Extended{c} + 1)) {
        const auto column = static_cast<std::size_t>(c);
        write(file, formatValue(field, direct ? mi[column] : cellValue(tables.moranI, simulation, c)));
        write(file, formatValue(field, direct ? sd[column] : cellValue(tables.standardDeviation, simulation, c)));
        write(file, formatValue(field, direct ? zs[column] : cellValue(tables.zScore, simulation, c)));
        endLine(file);
    }
}

}  // namespace vardelm
