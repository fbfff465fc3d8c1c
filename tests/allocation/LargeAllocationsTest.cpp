// The program's own allocation, linked into this test as into `vardelm`:
// blocks asked to begin on a large page do, whatever their size, and every
// block keeps what is written into it until it is given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "companion/study/PageAlignedAllocator.h"

using namespace vardelm;

namespace {

bool beginsOn(const void* block, const std::size_t boundary) {
    return reinterpret_cast<std::uintptr_t>(block) % boundary == 0;
}

TEST(LargeAllocations, BlocksAskedToBeginOnALargePageDo) {
    for (const std::size_t bytes : {kLargePageBytes, kLargePageBytes + 8, 3 * kLargePageBytes + 4096}) {
        std::vector<std::uint64_t, PageAlignedAllocator<std::uint64_t>> table(bytes / 8);
        EXPECT_TRUE(beginsOn(table.data(), kLargePageBytes)) << bytes << " bytes";
        for (std::size_t k = 0; k < table.size(); ++k) table[k] = k * 2654435761u;
        table.resize(table.size() * 2 + 1);  // moved to a larger block
        EXPECT_TRUE(beginsOn(table.data(), kLargePageBytes)) << bytes << " bytes, grown";
        for (std::size_t k = 0; k < bytes / 8; ++k) ASSERT_EQ(table[k], k * 2654435761u) << "element " << k;
    }
    // Small blocks are ordinary ones, and work as such.
    std::vector<double, PageAlignedAllocator<double>> small(100, 1.5);
    small.push_back(2.5);
    EXPECT_EQ(small.front() + small.back(), 4.0);
}

TEST(LargeAllocations, AlignedAndPlainBlocksOfEverySize) {
    for (const std::size_t alignment : {std::size_t{64}, std::size_t{4096}, kLargePageBytes}) {
        for (const std::size_t bytes : {std::size_t{0}, std::size_t{24}, std::size_t{9} << 20}) {
            auto* block = static_cast<unsigned char*>(::operator new (bytes, std::align_val_t{alignment}));
            EXPECT_TRUE(beginsOn(block, alignment)) << alignment << " / " << bytes;
            for (std::size_t k = 0; k < bytes; k += 4096) block[k] = static_cast<unsigned char>(k >> 12);
            for (std::size_t k = 0; k < bytes; k += 4096) ASSERT_EQ(block[k], static_cast<unsigned char>(k >> 12));
            ::operator delete (block, std::align_val_t{alignment});
        }
    }
    const auto* plain = new std::uint64_t[(std::size_t{9} << 20) / 8]();
    EXPECT_EQ(plain[12345], 0u);
    delete[] plain;
}

}  // namespace
