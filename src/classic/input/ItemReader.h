// Cutting the bytes of an input file into items, the texts that the number
// syntax reads. Items are separated by blanks (0x20 only), commas and line
// ends; a line end is a CR, a CR LF or an LF alone (so an LF followed by a CR
// is two line ends). An empty item reads as 0, which is how an empty line, a
// line of blanks and a comma before a line end each count as one value. The
// byte 0x1A ends the data for good; NUL bytes inside an item are dropped
// (from a source that may never end, more than kLongestItem of them in one
// item fail as an item too long does).
//
// The bytes come from a source in blocks of up to kReadAhead bytes (a source
// may hand out fewer: a device or a pipe gives kBlockSize at most); the rules
// here never look at more than one byte ahead. Short numbers are also taken
// straight from the block, looking at the bytes already there and asking the
// source for none.
#pragma once

#include <cstddef>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>  // for the compares of 16 bytes at once in ItemReader.cpp
#endif

#include "core/Arithmetic.h"
#include "classic/input/AlignedBytes.h"

namespace vardelm {

inline constexpr std::size_t kBlockSize = 512;

// The most bytes one block from a source may hold.
inline constexpr std::size_t kReadAhead = 65536;

// An item is held up to this length; one character more is failure 5.
inline constexpr std::size_t kLongestItem = 32766;

// The characters of an item that the number syntax looks at, counted from
// its first character that is not a tab.
inline constexpr std::size_t kScannedLength = 255;

struct ByteSource {
    // Fills `block` with up to `capacity` bytes and returns their count; 0 at
    // the end of the data. Failures of the host are raised by the source.
    std::size_t (*readBlock)(void* context, unsigned char* block, std::size_t capacity) = nullptr;
    void* context = nullptr;
    // A terminal, whose Enter sends a CR alone: a CR ends its line at once,
    // with no wait for an LF behind it.
    bool terminal = false;
    // A disk file, which ends: its NULs are dropped without limit. Any other
    // source may never end (/dev/zero), and a run of NULs longer than an
    // item may be fails there as an item too long.
    bool ends = false;
};

struct ItemStream {
    ByteSource source;
    // Filled by the source before use; aligned for the kernel's copy (see
    // input/AlignedBytes.h).
    alignas(kReadAlignment) unsigned char block[kReadAhead];
    std::size_t blockCount = 0;
    std::size_t blockPosition = 0;  // the next byte to hand out
    bool dataAvailable = false;     // false for good once the data has ended
};

// Ready to hand out the first byte of `source`.
void startStream(ItemStream& stream, ByteSource source);

struct ItemText {
    char characters[kScannedLength] = {};
    std::size_t length = 0;
    std::string_view text() const { return {characters, length}; }
};

// Up to `count` items in turn, while each is a number of the short form
// (scanShortForm) lying whole in the current block with the separators
// behind it that readItem consumes: consumes what readItem would and stores
// the values that toReal gives in values[0], values[1], ...; their count. It
// stops, having consumed nothing of it, at the first other item, to be read
// by readItem.
std::size_t readShortItems(ItemStream& stream, Real* values, std::size_t count);

// Cuts the next item and consumes the separator behind it. Fails with 62 when
// the data ends before an item begins, with 5 for an item that is too long.
void readItem(ItemStream& stream, ItemText& item);

}  // namespace vardelm
