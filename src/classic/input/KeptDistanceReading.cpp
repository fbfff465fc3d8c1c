#include "classic/input/KeptDistanceReading.h"

#include <algorithm>
#include <cstring>

#include "classic/input/DistanceFile.h"
#include "classic/input/NumberReader.h"

namespace vardelm {

namespace {

// The blocks of the current reading: those read so far, handed to the stream
// in turn, then new ones read from the file as the stream asks for them.
struct Blocks {
    KeptDistanceReading& kept;
    const NumberReader& reader;
    std::size_t handed = 0;  // blocks given to the stream
};

// Reads one more block of the file into `kept.bytes`; its byte count.
std::size_t readBlock(Blocks& blocks) {
    KeptDistanceReading& kept = blocks.kept;
    if (kept.bytes.size() < kept.length + kReadAhead) kept.bytes.resize(kept.length + kReadAhead);
    const std::size_t count = readHostBlock(blocks.reader, kept.bytes.data() + kept.length, kReadAhead);
    kept.length += count;
    kept.blockEnds.push_back(kept.length);
    return count;
}

std::size_t handBlock(void* context, unsigned char* block, const std::size_t capacity) {
    Blocks& blocks = *static_cast<Blocks*>(context);
    KeptDistanceReading& kept = blocks.kept;
    if (blocks.handed == kept.blockEnds.size()) readBlock(blocks);
    const std::size_t start = blocks.handed == 0 ? 0 : kept.blockEnds[blocks.handed - 1];
    const std::size_t count = std::min(kept.blockEnds[blocks.handed] - start, capacity);
    std::memcpy(block, kept.bytes.data() + start, count);
    ++blocks.handed;
    return count;
}

// Reads blocks while they hold the bytes the kept reading looked at; true
// when the file gives all of them, and its end where the kept reading met it.
bool sameBytes(Blocks& blocks) {
    const KeptDistanceReading& kept = blocks.kept;
    const std::size_t wanted = kept.seen.size();
    while (kept.length < wanted) {
        const std::size_t start = kept.length;
        if (readBlock(blocks) == 0) return false;
        const std::size_t end = std::min(kept.length, wanted);
        if (std::memcmp(kept.bytes.data() + start, kept.seen.data() + start, end - start) != 0) return false;
    }
    if (!kept.endSeen) return true;
    return kept.length == wanted && readBlock(blocks) == 0;
}

}  // namespace

bool readDistanceFileKept(KeptDistanceReading& kept, const std::string_view typedName, AnalysisTables& tables,
                          const Real species) {
    RealTable& w = tables.distances;
    const int n = static_cast<int>(species);
    if (!(species >= 0 && species <= 32767) || static_cast<Real>(n) != species || n > w.upper1 || n > w.upper2) {
        kept.kept = false;
        readDistanceFile(typedName, tables, species);
        return false;
    }
    const auto stride = static_cast<std::size_t>(w.upper2 + 1);
    const auto count = static_cast<std::size_t>(n);

    // Whatever fails from here on leaves nothing kept: the reading after a
    // failed one parses anew.
    const bool usable = kept.kept && kept.species == n;
    kept.kept = false;
    NumberReader reader;
    openReader(reader, typedName);
    kept.length = 0;
    kept.blockEnds.clear();
    // Room for the whole of a disk file of a likely size at once: the bytes
    // are then never copied into a larger buffer (a byte at a time, with
    // this buffer's allocator) as the blocks come in.
    constexpr long long kLargestReserved = 4 << 20;
    if (reader.file.sizeAtOpen >= 0)
        kept.bytes.reserve(static_cast<std::size_t>(std::min(reader.file.sizeAtOpen, kLargestReserved)) + kReadAhead);
    Blocks blocks{kept, reader};
    if (usable && sameBytes(blocks)) {
        // Nothing is kept after a reading that failed, so a kept reading
        // wrote every cell of the matrix when it was parsed, and (with the
        // same tables) nothing wrote them since.
        if (!kept.cellsHoldLastReading)
            for (std::size_t a = 1; a <= count; ++a)
                std::copy_n(kept.values.data() + (a - 1) * count, count, w.cells.data() + a * stride + 1);
        closeReader(reader);
        kept.kept = true;
        return true;
    }

    kept.values.resize(count * count);
    startStream(reader.stream, sourceOf(reader, handBlock, &blocks));
    for (std::size_t a = 1; a <= count; ++a) {
        Real* const row = w.cells.data() + a * stride + 1;
        readValues(reader, row, count);
        std::copy_n(row, count, kept.values.data() + (a - 1) * count);
    }

    // What the reading looked at: the bytes it consumed, and the next one when
    // it is already in the block (the reading looked at it, or might have:
    // comparing it too only makes the reuse stricter, and costs no read).
    const ItemStream& stream = reader.stream;
    const std::size_t handed = blocks.handed == 0 ? 0 : kept.blockEnds[blocks.handed - 1];
    const std::size_t consumed = handed - (stream.blockCount - stream.blockPosition);
    const bool inBlock = stream.blockPosition < stream.blockCount;
    kept.seen.assign(kept.bytes.data(), kept.bytes.data() + consumed + (inBlock ? 1 : 0));
    kept.endSeen = !stream.dataAvailable && !inBlock;
    kept.species = n;
    closeReader(reader);
    kept.kept = true;
    return false;
}

}  // namespace vardelm
