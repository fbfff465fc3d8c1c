/*
 * Checks that table memory arrives zeroed even after earlier users left other values in it. One
 * test works on raw blocks from takeTableMemory, the other on whole tables from
 * createAnalysisTables; both dirty what they get, release it and ask again. A block must be given
 * back with the same byte count it was taken with.
 */
#include "core/TableMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Tables.h"

using namespace vardelm;

namespace {

bool allZero(const void* memory, const std::size_t bytes) {
    const auto* const byte = static_cast<const unsigned char*>(memory);
    return std::all_of(byte, byte + bytes, [](const unsigned char b) { return b == 0; });
}

// Keeps the size beside the pointer because giving a block back needs both.
struct Block {
    void* memory;
    std::size_t bytes;
};

// Blocks are cleared, apart, and cleared again when taken after every block
// was given back; more than the region holds still comes, from the heap.
TEST(TableMemory, BlocksAreClearedApartAndClearedAgainWhenReused) {
    // The later rounds matter most: they can receive memory the round before left filled with
    // 0xA5.
    for (int round = 0; round < 3; ++round) {
        std::vector<Block> blocks;
        std::size_t total = 0;
        for (std::size_t k = 0; total < (std::size_t{5} << 20); ++k) {  // beyond the 2 MiB region
            // Every third block is 64 KiB; the others are multiples of 4 from 4 to 800 bytes, so
            // large and small requests alternate.
            const std::size_t bytes = k % 3 == 0 ? 65536 : 4 * (k % 200 + 1);
            void* const memory = takeTableMemory(bytes);
            ASSERT_NE(memory, nullptr);
            EXPECT_TRUE(allZero(memory, bytes)) << "round " << round << ", block " << k;
            // Earlier blocks are still held and filled at this point, so a new block overlapping
            // one of them would fail the zero check above.
            std::memset(memory, 0xA5, bytes);
            blocks.push_back({memory, bytes});
            total += bytes;
        }
        // Compares each block with the one taken next. Either may lie lower in memory, since heap
        // blocks come in no fixed address order.
        for (std::size_t a = 0; a < blocks.size(); ++a) {
            const auto start = reinterpret_cast<std::uintptr_t>(blocks[a].memory);
            if (a + 1 < blocks.size()) {
                const auto next = reinterpret_cast<std::uintptr_t>(blocks[a + 1].memory);
                EXPECT_TRUE(next >= start + blocks[a].bytes || next + blocks[a + 1].bytes <= start) << a;
            }
        }
        for (const Block& block : blocks) giveBackTableMemory(block.memory, block.bytes);
    }
}

// The tables of one run after another's start as +0, as a run's tables do.
TEST(TableMemory, TablesOfALaterRunStartCleared) {
    for (int run = 0; run < 3; ++run) {
        // The tables belong to the loop body, so they are destroyed before the next run creates
        // its own.
        AnalysisTables tables = createAnalysisTables(127, 127, 127);
        for (const TableCells* cells :
             {&tables.values.cells, &tables.standardDeviation.cells, &tables.distances.cells}) {
            // The sign bit is tested because the distances are left as -0 below, which compares
            // equal to 0 and would otherwise go unnoticed.
            EXPECT_TRUE(
                std::all_of(cells->begin(), cells->end(), [](const Real v) { return v == 0.0f && !std::signbit(v); }))
                << "run " << run;
        }
        std::fill(tables.values.cells.begin(), tables.values.cells.end(), -3.0f);
        std::fill(tables.standardDeviation.cells.begin(), tables.standardDeviation.cells.end(), 5.0f);
        std::fill(tables.distances.cells.begin(), tables.distances.cells.end(), -0.0f);
    }
}

}  // namespace
