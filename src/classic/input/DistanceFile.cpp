/*
 * Fills cells 1 to N by 1 to N of the distance table, from a file or from values in memory, once N
 * is checked against both bounds.
 */
#include "classic/input/DistanceFile.h"

#include "classic/input/NumberReader.h"

namespace vardelm {

void readDistanceFile(const std::string_view typedName, AnalysisTables& tables, const Real species) {
    RealTable& w = tables.distances;
    const int n = checkedIndex(species, w.upper1);
    // Called for its check alone, since the rows below are reached without one.
    checkedIndex(species, w.upper2);
    NumberReader reader;
    openReader(reader, typedName);
    const auto stride = static_cast<std::size_t>(w.upper2) + 1;
    // Row and column 0 stay untouched: with upper2 = 3 the stride is 4 and row 2 starts at cell 9.
    for (std::size_t a = 1; a <= static_cast<std::size_t>(n); ++a)
        readValues(reader, w.cells.data() + a * stride + 1, static_cast<std::size_t>(n));
    closeReader(reader);
}

void storeDistanceMatrix(AnalysisTables& tables, const std::vector<Real>& values, const Real species) {
    RealTable& w = tables.distances;
    const int n = checkedIndex(species, w.upper1);
    checkedIndex(species, w.upper2);
    const auto stride = static_cast<std::size_t>(w.upper2 + 1);
    const auto size = static_cast<std::size_t>(n);
    // The source is packed from 0 and must hold N * N values: for N = 3, cell (2, 1) takes
    // values[3].
    for (std::size_t a = 1; a <= size; ++a)
        for (std::size_t b = 1; b <= size; ++b) w.cells[a * stride + b] = values[(a - 1) * size + (b - 1)];
}

}  // namespace vardelm
