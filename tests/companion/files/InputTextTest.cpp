// An input file read in windows: a disk file by offset, in parts side by
// side, gives the bytes it holds, as a text held whole does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "companion/files/InputText.h"
#include "companion/files/ParallelPieces.h"
#include "support/ScratchFolder.h"

using namespace vardelm;

namespace {

// Writes just over five megabytes to a scratch file and compares windows of it, read on one thread
// and on four, with the same stretches of the string in memory. The file must stay as it was
// opened until the windows, the whole text and the first textChanged check are done, because the
// one-byte append then has to turn that check true.
TEST(InputText, WindowsOfADiskFileHoldItsBytes) {
    std::string bytes(5 * (std::size_t{1} << 20) + 12345, '\0');
    // Without k / 4096 the letters would repeat every 26 bytes, and a part read from a wrong
    // offset could look right.
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>('a' + (k * 7919 + k / 4096) % 26);
    const ScratchFolder folder;
    const std::string path = folder / "window.txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const InputText disk = openInputText(path);
    const InputText held = inputTextOf(bytes);
    ASSERT_EQ(disk.size, bytes.size());
    const struct {
        std::uint64_t offset;
        std::size_t length;
    } windows[] = {{0, 3},          {0, bytes.size()},        {1, bytes.size()},
                   {4095, 3 << 20}, {bytes.size() - 10, 100}, {bytes.size(), 5},
                   {7, 0}};
    for (const unsigned threads : {1u, 4u}) {
        TextBuffer buffer;
        for (const auto& w : windows) {
            // substr clips at the end as the window must: ten bytes for the length of 100, none
            // from an offset equal to the size.
            const std::string expected = bytes.substr(static_cast<std::size_t>(w.offset), w.length);
            EXPECT_EQ(textWindow(disk, w.offset, w.length, buffer, threadsOfTheirOwn(threads)), expected)
                << w.offset << " " << w.length << " on " << threads << " threads";
            EXPECT_EQ(textWindow(held, w.offset, w.length, buffer), expected);
        }
    }
    EXPECT_EQ(wholeText(disk), bytes);
    EXPECT_FALSE(textChanged(disk));
    file = std::fopen(path.c_str(), "ab");
    std::fputc('x', file);
    std::fclose(file);
    EXPECT_TRUE(textChanged(disk));
    std::remove(path.c_str());
}

}  // namespace
