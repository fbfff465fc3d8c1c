// A reading of the distance file kept for the next simulation. The file is
// still opened, read and closed every time, block by block as the number
// reader reads it; while its bytes are those the kept reading looked at
// (every byte it consumed, the byte it looked ahead at, and the end of the
// data when it met it), a new reading would give the kept values, and the
// file is closed again without parsing them. At the first byte that differs,
// or at an end where the kept reading went on, the bytes read so far are
// handed to the item rules in the blocks they came in and the file is read on
// from there: a changed file is read as a first reading reads it, with the
// same failures at the same points.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "classic/input/AlignedBytes.h"
#include "core/Tables.h"

namespace vardelm {

struct KeptDistanceReading {
    // Set by a caller that hands every reading the same tables and writes
    // their distance cells nowhere else (the run): a reuse then finds the
    // cells as the last reading, which succeeded, left them, and leaves them
    // so rather than writing the kept values in again.
    bool cellsHoldLastReading = false;

    bool kept = false;
    int species = 0;                  // N the values were read for
    std::vector<unsigned char> seen;  // the bytes the reading looked at
    bool endSeen = false;             // the data ended right after them
    std::vector<Real> values;         // W(a, b), row by row

    // The bytes of the current reading (a buffer kept for its room, aligned
    // for the reads that fill it).
    AlignedBytes bytes;
    std::size_t length = 0;
    std::vector<std::size_t> blockEnds;  // where each block read ends in `bytes`
};

// Reads the N by N distance matrix anew from the start of the file into the
// DistanceMatrix, as readDistanceFile reads it, reusing the kept values when
// the file's bytes allow. True when it did: the table then holds the values
// of the reading before, which succeeded.
bool readDistanceFileKept(KeptDistanceReading& kept, std::string_view typedName, AnalysisTables& tables, Real species);

}  // namespace vardelm
