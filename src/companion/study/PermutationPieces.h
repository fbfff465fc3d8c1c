// The permutations of one simulation's test shared out over the threads of a
// run, the same permutations in the same order as one thread draws them: the
// test's permutations are cut into pieces, each started where the stream
// would stand after the pieces before it. A permutation almost always takes
// the same number of steps of the stream (one a place drawn), so a piece
// jumps there at once (StreamJump in RandomStream.h); after a piece in which
// a draw was taken again, the pieces that follow started at the wrong place
// and are drawn again from where the stream really stands. Each piece counts
// its permutations as extreme on its own, and the whole numbers are added,
// which no order of work changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "companion/study/RandomStream.h"
#include "core/ParallelWork.h"

namespace vardelm {

// Draws `count` permutations from `stream`, moving it on, adds those of each
// tested class c at least as extreme to asExtreme[c], and returns the steps
// of the stream it took. Called on any thread of the work, several at once.
using PermutationPiece =
    std::function<std::uint64_t(RandomStream& stream, std::uint64_t count, std::uint64_t* asExtreme)>;

// The counts of each of `classes` classes of `permutations` permutations
// drawn from `start` by `piece`, in pieces of a multiple of `granule`
// permutations on the threads of `work`, each piece started
// `stepsPerPermutation` steps a permutation after the one before.
std::vector<std::uint64_t> countPermutationsInPieces(std::size_t classes, const RandomStream& start,
                                                     std::uint64_t permutations, std::uint64_t stepsPerPermutation,
                                                     std::uint64_t granule, const ParallelWork& work,
                                                     const PermutationPiece& piece);

}  // namespace vardelm
