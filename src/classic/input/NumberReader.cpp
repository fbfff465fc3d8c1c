/*
 * Turns the bytes of an opened file into Real values. A request first goes to readShortItems,
 * which takes numbers lying whole in the current block; an item it leaves is cut by readItem and
 * scanned on its own. When the stream needs another block, it calls back through its ByteSource,
 * by default into readHostBlock.
 */
#include "classic/input/NumberReader.h"

#include <cerrno>

#include "core/RunError.h"
#include "host/HostCalls.h"
#include "text/NumberSyntax.h"

namespace vardelm {

namespace {

std::size_t readFileBlock(void* context, unsigned char* block, const std::size_t capacity) {
    return readHostBlock(*static_cast<const NumberReader*>(context), block, capacity);
}

// The next value through the item rules and the number syntax.
Real readItemValue(NumberReader& reader) {
    ItemText item;
    readItem(reader.stream, item);
    double value;
    if (scanShortNumber(item.text(), value)) return toReal(value);
    return toReal(scanNumber(item.text()).value);
}

}  // namespace

std::size_t readHostBlock(const NumberReader& reader, unsigned char* block, const std::size_t capacity) {
    const OpenedFile& file = reader.file;
    const std::size_t size = reader.blockSize < capacity ? reader.blockSize : capacity;
    for (;;) {
        const ssize_t count = hostCalls().read(file.descriptor, block, size);
        if (count >= 0) return static_cast<std::size_t>(count);
        // An interrupted read took no bytes, so the loop asks again.
        if (errno != EINTR) fail(readRefusal(errno, file.characterDevice));
    }
}

ByteSource sourceOf(const NumberReader& reader, std::size_t (*readBlock)(void*, unsigned char*, std::size_t),
                    void* context) {
    return ByteSource{readBlock, context, reader.file.keyboard, reader.file.sizeAtOpen >= 0};
}

NumberReader::~NumberReader() { closeFile(file); }

void openReader(NumberReader& reader, std::string_view typedName) {
    closeReader(reader);
    reader.file = openForReading(typedName);
    reader.blockSize = reader.file.sizeAtOpen >= 0 ? kReadAhead : kBlockSize;
    // The source keeps the reader's address, so the reader must outlive the use of its stream.
    startStream(reader.stream, sourceOf(reader, readFileBlock, &reader));
}

Real readNextValue(NumberReader& reader) {
    Real value;
    if (readShortItems(reader.stream, &value, 1) == 1) return value;
    return readItemValue(reader);
}

void readValues(NumberReader& reader, Real* const values, const std::size_t count) {
    for (std::size_t k = 0; k < count;) {
        k += readShortItems(reader.stream, values + k, count - k);
        // With 5 values wanted and 3 taken above, this reads the fourth and the loop goes back to
        // the short way. The test keeps a full row from consuming one item more.
        if (k < count) values[k++] = readItemValue(reader);
    }
}

void closeReader(NumberReader& reader) {
    closeFile(reader.file);
    reader.stream.dataAvailable = false;
}

}  // namespace vardelm
