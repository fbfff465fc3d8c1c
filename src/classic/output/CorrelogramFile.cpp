#include "classic/output/CorrelogramFile.h"

#include "classic/output/GatheredLines.h"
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
    GatheredLines lines{file};
    const Real last = classes;
    if (const Real* const mi = wholeRow(tables.moranI, simulation, last); mi != nullptr) {
        // Every class the Real counter meets is a whole column inside the row.
        const std::size_t count = last >= 1 ? static_cast<std::size_t>(last) : 0;
        if (count >= 1) gatherField(lines, field, mi[1]);  // handed over on its own
        const FieldWordTable words = tableOf(field.words);
        const std::size_t room = formattedRoom(field);
        std::size_t length = lines.length;
        for (std::size_t c = 2; c <= count; ++c) {
            length = makeRoomFor(lines, length, room);
            length = writeFieldAt(lines.text, length, field, words, mi[c]);
        }
        lines.length = length;
    } else {
        for (Real c = 1; c <= last; c = roundToReal(Extended{c} + 1))
            gatherField(lines, field, cellValue(tables.moranI, simulation, c));
    }
    // The line ends even when no class was written: an empty line stands for
    // the simulation.
    addLineEnd(lines);
    writeGathered(lines);
}

}  // namespace vardelm
