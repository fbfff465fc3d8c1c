/*
 * Fills the distance table row by row from a text file: with N = 3, the fourth number read lands
 * in cell (2, 1).
 */
#include "input/DistanceFile.h"

#include "input/NumberReader.h"

namespace vardelm {

void readDistanceFile(std::string_view typedName, AnalysisTables& tables, const Real species) {
    NumberReader reader;
    openReader(reader, typedName);
    const Real last = species;
    for (Real a = 1; a <= last; a = store(Extended{a} + 1))
        for (Real b = 1; b <= last; b = store(Extended{b} + 1)) cell(tables.distances, a, b) = readNextValue(reader);
    closeReader(reader);
}

}  // namespace vardelm
