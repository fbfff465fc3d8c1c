#include "classic/input/DataFile.h"

#include <algorithm>

#include "classic/input/ItemReader.h"
#include "classic/input/NumberReader.h"
#include "classic/stats/Moments.h"

namespace vardelm {

namespace {

// How many times a count from 1 by 1 while at most `last` runs (exact below
// 2^24), when every count stays at or below `upper`; -1 otherwise.
int countUpTo(const Real last, const int upper) {
    if (!(last < static_cast<Real>(upper) + 1)) return -1;
    return last >= 1 ? static_cast<int>(last) : 0;
}

}  // namespace

void readDataFile(std::string_view typedName, AnalysisTables& tables, const Real simulations, const Real species) {
    NumberReader reader;
    openReader(reader, typedName);
    const int simulationCount =
        countUpTo(simulations, std::min({tables.values.upper1, tables.sum.upper1, tables.mean.upper1}));
    const int speciesCount = countUpTo(species, tables.values.upper2);
    if (simulationCount >= 0 && speciesCount >= 0) {
        // Every index is a whole number inside the tables: the cells that
        // cell() would reach are reached directly.
        const auto stride = static_cast<std::size_t>(tables.values.upper2) + 1;
        const auto sumStride = static_cast<std::size_t>(tables.sum.upper2) + 1;
        for (int i = 1; i <= simulationCount; ++i) {
            Real* const row = tables.values.cells.data() + static_cast<std::size_t>(i) * stride;
            Real& sum = tables.sum.cells[static_cast<std::size_t>(i) * sumStride];
            const auto last = static_cast<std::size_t>(speciesCount);
            for (std::size_t a = 1; a <= last;) {
                // Each value is added as soon as it is stored, so that a
                // failure leaves the sum of the values before it.
                const std::size_t end = a + readShortItems(reader.stream, row + a, last + 1 - a);
                for (; a < end; ++a) sum = roundToReal(Extended{sum} + Extended{row[a]});
                if (a <= last) {
                    row[a] = readNextValue(reader);
                    sum = roundToReal(Extended{sum} + Extended{row[a]});
                    ++a;
                }
            }
            formSimulationMean(tables, static_cast<Real>(i), species);
        }
    } else {
        for (Real i = 1; i <= simulations; i = roundToReal(Extended{i} + 1)) {
            for (Real a = 1; a <= species; a = roundToReal(Extended{a} + 1))
                storeDataValue(tables, i, a, readNextValue(reader));
            formSimulationMean(tables, i, species);
        }
    }
    closeReader(reader);
}

void storeDataValue(AnalysisTables& tables, const Real simulation, const Real speciesNumber, const Real value) {
    cell(tables.values, simulation, speciesNumber) = value;
    Real& sum = cell(tables.sum, simulation);
    sum = roundToReal(Extended{sum} + Extended{value});
}

void formSimulationMean(AnalysisTables& tables, const Real simulation, const Real species) {
    cell(tables.mean, simulation) = simulationMean(cellValue(tables.sum, simulation), species);
}

}  // namespace vardelm
