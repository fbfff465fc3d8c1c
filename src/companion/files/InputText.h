// The text of an input file, read in windows. A disk file is read where and
// as often as asked, so that a large table can be passed over twice without
// being held whole; standard input, a pipe or a device is read whole once,
// as it cannot be read again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "companion/files/LinePieces.h"

namespace vardelm {

struct InputText {
    std::string path;     // for messages; "-" for standard input
    int descriptor = -1;  // of a disk file read by offset; -1 when `whole` holds the text
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;  // of a disk file when opened
    long modifiedNanoseconds = 0;
    std::string whole;

    InputText() = default;
    InputText(InputText&& other) noexcept;
    InputText& operator=(InputText&& other) noexcept;
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;
    ~InputText();
};

// Opens `path` ("-" for standard input); refuses a file that cannot be
// opened or read with the path and the reason.
InputText openInputText(const std::string& path);

// A text already in memory.
InputText inputTextOf(std::string text);

// Bytes read from a disk file, kept from one window to the next.
struct TextBuffer {
    std::unique_ptr<char[]> bytes;  // not cleared: every byte used is read first
    std::size_t capacity = 0;
    std::uint64_t offset = 0;  // where the bytes it holds begin in the file
    std::size_t held = 0;      // and how many it holds
};

// The bytes from `offset` on, at most `length` of them (fewer at the end of
// the text), in `buffer` or in the text held whole; a large window of a
// disk file is read in parts side by side by the threads of `work`, unless
// the buffer holds it from the window before.
std::string_view textWindow(const InputText& text, std::uint64_t offset, std::size_t length, TextBuffer& buffer,
                            const ParallelWork& work = {});

// Does with each part of a window as it is read.
using WindowPartScan = std::function<void(std::size_t part, std::size_t from, std::string_view bytes)>;

// The window textWindow gives, in `parts` consecutive parts of about equal
// size (part k from byte k * (the window's length / parts) on), each read and
// handed to scan(k, its first byte in the window, its bytes) by one of the
// threads of `work`, while its bytes are fresh in that thread's cache. A
// part the file ends in before its end is handed over as it came; the window
// ends with it, and the parts after it do not count.
std::string_view textWindowInParts(const InputText& text, std::uint64_t offset, std::size_t length, TextBuffer& buffer,
                                   const ParallelWork& work, std::size_t parts, const WindowPartScan& scan);

// True when a disk file's length or time of change is no longer what it was
// when it was opened.
bool textChanged(const InputText& text);

// The whole text.
std::string wholeText(const InputText& text);

}  // namespace vardelm
