// Pieces of work for the readers of large input files, taken by the threads
// of a ParallelWork (the run's pool, or threads of their own), with the
// failure of the first piece in order, not in time, reported.
#pragma once

#include <cstddef>
#include <functional>

#include "companion/files/LinePieces.h"

namespace vardelm {

// Runs piece(k) for every k of 0 .. count - 1, side by side when `work` is
// parallel, then throws what the first piece that threw threw.
void forEachPiece(std::size_t count, const ParallelWork& work, const std::function<void(std::size_t)>& piece);

// Work on `threads` threads started for each call (for a reader used
// outside a run, and for tests).
ParallelWork threadsOfTheirOwn(unsigned threads);

}  // namespace vardelm
