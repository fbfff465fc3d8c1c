#include "companion/study/PermutationPieces.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vardelm {

namespace {

// Pieces for each thread, so that threads that finish early take more.
constexpr std::uint64_t kPiecesPerThread = 8;

struct PieceResult {
    std::vector<std::uint64_t> asExtreme;
    std::uint64_t steps = 0;
    RandomStream end{};
};

}  // namespace

std::vector<std::uint64_t> countPermutationsInPieces(const std::size_t classes, const RandomStream& start,
                                                     const std::uint64_t permutations,
                                                     const std::uint64_t stepsPerPermutation,
                                                     const std::uint64_t granule, const ParallelWork& work,
                                                     const PermutationPiece& piece) {
    const std::uint64_t unit = std::max<std::uint64_t>(granule, 1);
    const std::uint64_t wanted = kPiecesPerThread * std::max(work.threads, 1u);
    std::uint64_t size = std::max(unit, (permutations / wanted + unit - 1) / unit * unit);
    // The steps of a piece must fit in 64 bits, as they are counted there.
    if (stepsPerPermutation > 0) size = std::min(size, UINT64_MAX / stepsPerPermutation);
    const StreamJump pieceJump = streamJump(stepsPerPermutation * size);
    std::vector<std::uint64_t> total(classes, 0);
    RandomStream stream = start;
    std::uint64_t done = 0;
    while (done < permutations) {
        const std::uint64_t left = permutations - done;
        const std::size_t pieces = static_cast<std::size_t>((left + size - 1) / size);
        // The jump to piece k: those by size, 2 size, 4 size ... of its bits.
        std::vector<StreamJump> jumps{pieceJump};
        while ((std::size_t{1} << jumps.size()) < pieces) jumps.push_back(combinedJumps(jumps.back(), jumps.back()));
        std::vector<PieceResult> results(pieces);
        runItems(work, pieces, [&](const std::size_t k) {
            RandomStream own = stream;
            for (std::size_t bit = 0; bit < jumps.size(); ++bit)
                if ((k >> bit) & 1) applyJump(own, jumps[bit]);
            PieceResult& r = results[k];
            r.asExtreme.assign(classes, 0);
            r.steps = piece(own, std::min(size, left - k * size), r.asExtreme.data());
            r.end = own;
        });
        // The pieces up to the first that took other steps than expected
        // started where they should; the rest are drawn again after it.
        for (std::size_t k = 0; k < pieces; ++k) {
            const std::uint64_t count = std::min(size, left - k * size);
            const PieceResult& r = results[k];
            for (std::size_t c = 0; c < classes; ++c) total[c] += r.asExtreme[c];
            done += count;
            stream = r.end;
            if (r.steps != stepsPerPermutation * count) break;
        }
    }
    return total;
}

}  // namespace vardelm
