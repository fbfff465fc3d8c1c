#include "output/StatisticsFile.h"

#include "host/AppendFile.h"
#include "text/FixedField.h"

namespace vardelm {

void appendStatistics(const std::string_view typedName, const AnalysisTables& tables, const Real simulation,
                      const Real classes) {
    static const FixedField field = makeFixedField(" ###.###");
    AppendFile file;
    openForAppend(file, typedName);
    // The loop runs on a Real counter up to the class count as it stood when
    // the loop began; no pass when that is below 1.
    const Real last = classes;
    for (Real c = 1; c <= last; c = store(Extended{c} + 1)) {
        write(file, formatValue(field, cellValue(tables.moranI, simulation, c)));
        write(file, formatValue(field, cellValue(tables.standardDeviation, simulation, c)));
        write(file, formatValue(field, cellValue(tables.zScore, simulation, c)));
        endLine(file);
    }
    close(file);
}

}  // namespace vardelm
