#include "classic/output/StatisticsFile.h"

#include "classic/output/GatheredLines.h"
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
    GatheredLines lines{file};
    // The loop runs on a Real counter up to the class count as it stood when
    // the loop began; no pass when that is below 1.
    const Real last = classes;
    // The rows are read directly when every index the loop meets is inside
    // the tables, and through the index checks otherwise.
    const Real* const mi = wholeRow(tables.moranI, simulation, last);
    const Real* const sd = wholeRow(tables.standardDeviation, simulation, last);
    const Real* const zs = wholeRow(tables.zScore, simulation, last);
    if (mi != nullptr && sd != nullptr && zs != nullptr) {
        // The counter then takes the whole values 1 to floor(last), all exact.
        const std::size_t count = last >= 1 ? static_cast<std::size_t>(last) : 0;
        if (count == 0) return;
        gatherField(lines, field, mi[1]);  // handed over on its own
        const FieldWordTable words = tableOf(field.words);
        const std::size_t lineRoom = 3 * formattedRoom(field) + 2;
        std::size_t length = lines.length;
        for (std::size_t c = 1; c <= count; ++c) {
            length = makeRoomFor(lines, length, lineRoom);
            if (c > 1) length = writeFieldAt(lines.text, length, field, words, mi[c]);
            length = writeFieldAt(lines.text, length, field, words, sd[c]);
            length = writeFieldAt(lines.text, length, field, words, zs[c]);
            lines.text[length++] = '\r';
            lines.text[length++] = '\n';
        }
        lines.length = length;
    } else {
        for (Real c = 1; c <= last; c = roundToReal(Extended{c} + 1)) {
            gatherField(lines, field, cellValue(tables.moranI, simulation, c));
            gatherField(lines, field, cellValue(tables.standardDeviation, simulation, c));
            gatherField(lines, field, cellValue(tables.zScore, simulation, c));
            addLineEnd(lines);
        }
    }
    writeGathered(lines);
}

}  // namespace vardelm
