// Pages given back while held: those wholly inside the range read as 0
// afterwards; the bytes of the pages at its ends are kept. Large pages asked
// for keep every byte, written before the advice or after it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <memory>

#include "host/HostMemory.h"

using namespace vardelm;

namespace {

TEST(HostMemory, PagesWhollyInsideTheRangeAreLetGo) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t size = 8 * page;
    const std::unique_ptr<unsigned char[]> block(new unsigned char[size + page]);
    unsigned char* const base = block.get() + (page - reinterpret_cast<std::uintptr_t>(block.get()) % page);
    for (std::size_t k = 0; k < size; ++k) base[k] = 0x5A;
    // From inside page 1 to inside page 6: pages 2 to 5 go.
    releasePages(base + page + 10, base + 6 * page + 10);
    for (std::size_t k = 0; k < size; ++k) {
        const bool gone = k >= 2 * page && k < 6 * page;
        ASSERT_EQ(base[k], gone ? 0 : 0x5A) << "byte " << k;
    }
    releasePages(base + 10, base + 20);  // no whole page: nothing goes
    EXPECT_EQ(base[15], 0x5A);
}

TEST(HostMemory, LargePagesAskedForKeepTheBytes) {
    const std::size_t size = std::size_t{24} << 20;
    const std::unique_ptr<unsigned char[]> block(new unsigned char[size]);
    for (std::size_t k = 0; k < size; k += 4096) block[k] = static_cast<unsigned char>(k >> 12);
    adviseLargePages(block.get() + 3, block.get() + size - 3);
    for (std::size_t k = 2048; k < size; k += 4096) block[k] = static_cast<unsigned char>(~(k >> 12));
    for (std::size_t k = 0; k < size; k += 4096) {
        ASSERT_EQ(block[k], static_cast<unsigned char>(k >> 12)) << "byte " << k;
        ASSERT_EQ(block[k + 2048], static_cast<unsigned char>(~(k >> 12))) << "byte " << k + 2048;
    }
    adviseLargePages(block.get(), block.get() + 100);  // too small to ask: nothing changes
    EXPECT_EQ(block[0], 0);
    // A block of a single large page, asked for as one.
    const std::size_t page = std::size_t{2} << 20;
    adviseLargePages(block.get() + page, block.get() + 2 * page, page);
    for (std::size_t k = page; k < 2 * page; k += 4096) block[k + 1] = 7;
    for (std::size_t k = page; k < 2 * page; k += 4096) {
        ASSERT_EQ(block[k], static_cast<unsigned char>(k >> 12)) << "byte " << k;
        ASSERT_EQ(block[k + 1], 7) << "byte " << k + 1;
    }
}

}  // namespace
