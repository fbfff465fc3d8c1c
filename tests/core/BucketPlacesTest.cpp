// The places of a stable sort by bucket, worked by hand: three pieces of a
// list count their items of four buckets.
#include <gtest/gtest.h>

#include <vector>

#include "core/BucketPlaces.h"

using namespace vardelm;

namespace {

TEST(BucketPlaces, BucketAfterBucketPieceAfterPiece) {
    // Piece 0 holds buckets 0 0 2, piece 1 holds 1 2 2 3, piece 2 holds 0.
    std::vector<std::size_t> counts = {2, 0, 1, 0,  //
                                       0, 1, 2, 1,  //
                                       1, 0, 0, 0};
    const std::vector<std::size_t> starts = placeByBucket(counts, 3, 4);
    // Sorted: 0 0 (piece 0), 0 (piece 2), 1 (piece 1), 2 (piece 0), 2 2 (piece 1), 3.
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 3, 4, 7, 8}));
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 3, 4, 7,  //
                                                2, 3, 5, 7,  //
                                                2, 4, 7, 8}));
    std::vector<std::size_t> none;
    EXPECT_EQ(placeByBucket(none, 0, 2), (std::vector<std::size_t>{0, 0, 0}));
}

}  // namespace
