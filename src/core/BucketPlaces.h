// Where the items of a stable sort by bucket go, when pieces of a list
// count their items of each bucket side by side: bucket after bucket, and
// within a bucket piece after piece, so each piece can then place its own
// items in its own order and the whole keeps the list's order in each
// bucket.
#pragma once

#include <cstddef>
#include <vector>

namespace vardelm {

// `counts[piece * buckets + bucket]` holds a piece's count of the bucket's
// items; each becomes the place of that piece's first such item. Returns
// where each bucket starts, with the count of all items last.
inline std::vector<std::size_t> placeByBucket(std::vector<std::size_t>& counts, const std::size_t pieces,
                                              const std::size_t buckets) {
    std::vector<std::size_t> bucketStart(buckets + 1, 0);
    std::size_t at = 0;
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
        bucketStart[bucket] = at;
        for (std::size_t piece = 0; piece < pieces; ++piece) {
            const std::size_t count = counts[piece * buckets + bucket];
            counts[piece * buckets + bucket] = at;
            at += count;
        }
    }
    bucketStart[buckets] = at;
    return bucketStart;
}

}  // namespace vardelm
