#include "output/CorrelogramFile.h"

#include "host/AppendFile.h"
#include "text/FixedField.h"

namespace vardelm {

void appendCorrelogram(const std::string_view typedName, const AnalysisTables& tables, const Real simulation,
                       const Real classes) {
    AppendFile file;
    openForAppend(file, typedName);
    writeCorrelogramLine(file, tables, simulation, classes);
    close(file);
}

void writeCorrelogramLine(AppendFile& file, const AnalysisTables& tables, const Real simulation, const Real classes) {
    static const FixedField field = makeFixedField(" ##.### ");
    const Real last = classes;
    const Real* const mi = wholeRow(tables.moranI, simulation, last);  // nullptr: through the index checks
    for (Real c = 1; c <= last; c = store(Extended{c} + 1))
        write(file, formatValue(field, mi != nullptr ? mi[static_cast<std::size_t>(c)]
                                                     : cellValue(tables.moranI, simulation, c)));
    // The line ends even when no class was written: an empty line stands for
    // the simulation.
    endLine(file);
}

}  // namespace vardelm
