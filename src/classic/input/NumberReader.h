// Reads Real values from a text file, an item or a row of them per request,
// strictly forward.
// A disk file is read in blocks of kReadAhead bytes, which saves a system call
// for every 512 bytes; anything else (a device, a pipe) in blocks of
// kBlockSize, so that no more is taken from it than the items need.
#pragma once

#include <string_view>

#include "core/Arithmetic.h"
#include "host/HostFiles.h"
#include "classic/input/ItemReader.h"

namespace vardelm {

struct NumberReader {
    OpenedFile file;
    ItemStream stream;                   // the block buffer and the position in it
    std::size_t blockSize = kBlockSize;  // the bytes asked of the host at a time

    NumberReader() = default;
    NumberReader(const NumberReader&) = delete;
    NumberReader& operator=(const NumberReader&) = delete;
    ~NumberReader();  // closes the file if still open
};

// Opens the file by the typed name, positioned on its first byte.
void openReader(NumberReader& reader, std::string_view typedName);

// The next block of the open file as the reader takes it from the host: at
// most `capacity` bytes, and 0 at the end; a refused read fails as it does
// for readNextValue. For a caller that hands the blocks on to the reader's
// stream through a source of its own.
std::size_t readHostBlock(const NumberReader& reader, unsigned char* block, std::size_t capacity);

// A source for the reader's stream that takes its blocks through
// `readBlock`, with what the item rules need to know of the open file.
ByteSource sourceOf(const NumberReader& reader, std::size_t (*readBlock)(void*, unsigned char*, std::size_t),
                    void* context);

Real readNextValue(NumberReader& reader);  // 62 when no item is left

// The next `count` values into values[0..count), as that many calls of
// readNextValue give them (a failure leaves those before it stored).
void readValues(NumberReader& reader, Real* values, std::size_t count);
void closeReader(NumberReader& reader);  // nothing happens when it is not open

}  // namespace vardelm
