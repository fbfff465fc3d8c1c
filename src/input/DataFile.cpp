/*
 * Fills the simulation table from a text file in reading order, one simulation after another, and
 * builds each row's sum as its values arrive, so the mean needs no second pass.
 */
#include "input/DataFile.h"

#include "input/NumberReader.h"
#include "stats/Moments.h"

namespace vardelm {

void readDataFile(std::string_view typedName, AnalysisTables& tables, const Real simulations, const Real species) {
    NumberReader reader;
    openReader(reader, typedName);
    const Real lastSimulation = simulations;
    const Real lastSpecies = species;
    for (Real i = 1; i <= lastSimulation; i = store(Extended{i} + 1)) {
        for (Real a = 1; a <= lastSpecies; a = store(Extended{a} + 1))
            storeDataValue(tables, i, a, readNextValue(reader));
        formSimulationMean(tables, i, lastSpecies);
    }
    closeReader(reader);
}

// The sum is added to, not set, so its cell must hold 0 before the simulation's first value: 2, 3
// and 4 then leave 2, 5 and 9.
void storeDataValue(AnalysisTables& tables, const Real simulation, const Real speciesNumber, const Real value) {
    cell(tables.values, simulation, speciesNumber) = value;
    Real& sum = cell(tables.sum, simulation);
    sum = store(Extended{sum} + Extended{value});
}

void formSimulationMean(AnalysisTables& tables, const Real simulation, const Real species) {
    cell(tables.mean, simulation) = simulationMean(cellValue(tables.sum, simulation), species);
}

}  // namespace vardelm
