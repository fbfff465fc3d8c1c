#include "input/DataFile.h"

#include "input/NumberReader.h"

namespace vardelm {

void readDataFile(std::string_view typedName, AnalysisTables& tables, const Real simulations, const Real species) {
    NumberReader reader;
    openReader(reader, typedName);
    const Real lastSimulation = simulations;
    const Real lastSpecies = species;
    for (Real i = 1; i <= lastSimulation; i = store(Extended{i} + 1)) {
        for (Real a = 1; a <= lastSpecies; a = store(Extended{a} + 1)) {
            const Real value = readNextValue(reader);
            cell(tables.values, i, a) = value;
            Real& sum = cell(tables.sum, i);
            sum = store(Extended{sum} + Extended{value});
        }
        cell(tables.mean, i) = store(divide(cellValue(tables.sum, i), lastSpecies));
    }
    closeReader(reader);
}

}  // namespace vardelm
