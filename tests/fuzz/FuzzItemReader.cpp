// The item reader on arbitrary file contents, handed over in blocks of
// arbitrary sizes (as a pipe or a device may deliver them), checked against a
// reference cutting of the whole text into items written from the rules:
// items end at a blank, a comma, a CR, an LF or the end of the data (0x1A
// ends it for good); NULs are dropped, but no more than 32766 of them in one
// item (a device of endless NULs must not hold the reading); leading tabs are
// not part of the text; only 255 characters are kept; more than 32766 is
// failure 5; a blank run is followed by at most one comma or line end; CR LF
// is one line end. Every request must consume at least one byte, so the
// reading always ends. Each item is then read by the number syntax, as a
// file's values are, and the short items taken straight from the block
// must give the same values at the same points.

#include <bit>
#include <vector>

#include "FuzzSupport.h"
#include "core/RunError.h"
#include "classic/input/ItemReader.h"
#include "text/NumberSyntax.h"

using namespace vardelm;

namespace {

struct Cutting {
    std::vector<std::string> items;
    int failure = 0;  // what ended the reading: 62 at the end, 5 for a long item
};

Cutting referenceCutting(std::string_view bytes) {
    Cutting cut;
    std::size_t end = bytes.find('\x1A');
    if (end == std::string_view::npos) end = bytes.size();
    std::size_t pos = 0;
    const auto at = [&](std::size_t i) { return i < end ? bytes[i] : '\x1A'; };
    for (;;) {
        while (at(pos) == ' ') ++pos;
        if (pos >= end) {
            cut.failure = 62;
            return cut;
        }
        std::string item;
        std::size_t held = 0;
        std::size_t dropped = 0;  // NULs
        bool started = false;
        char ender = '\x1A';
        while (pos < end) {
            const char c = bytes[pos++];
            if (c == ' ' || c == ',' || c == '\r' || c == '\n') {
                ender = c;
                break;
            }
            if (c == '\0') {
                if (++dropped > 32766) {
                    cut.failure = 5;
                    return cut;
                }
                continue;
            }
            if (++held > 32766) {
                cut.failure = 5;
                return cut;
            }
            if (!started && c == '\t') continue;
            started = true;
            if (item.size() < 255) item += c;
        }
        cut.items.push_back(item);
        if (ender == ' ') {
            while (at(pos) == ' ') ++pos;
            if (at(pos) == ',' || at(pos) == '\n') {
                ++pos;
            } else if (at(pos) == '\r') {
                ++pos;
                if (at(pos) == '\n') ++pos;
            }
        } else if (ender == '\r') {
            if (at(pos) == '\n') ++pos;
        }
    }
}

// Hands out the text in pieces whose sizes come from the fuzzer's bytes,
// each at most the size asked for.
struct PieceSource {
    std::string_view text;
    std::string_view sizes;
    std::size_t next = 0;
    std::size_t handedOut = 0;
    bool endSeen = false;
};

std::size_t readPiece(void* context, unsigned char* block, const std::size_t capacity) {
    auto& source = *static_cast<PieceSource*>(context);
    check(!source.endSeen, "the reader asked for more after the end of the data");
    if (source.handedOut == source.text.size()) {
        source.endSeen = true;
        return 0;
    }
    std::size_t piece = capacity;
    if (!source.sizes.empty()) {
        piece = 1 + static_cast<unsigned char>(source.sizes[source.next++ % source.sizes.size()]) * 2;
        if (piece > capacity) piece = capacity;
    }
    piece = std::min(piece, source.text.size() - source.handedOut);
    std::memcpy(block, source.text.data() + source.handedOut, piece);
    source.handedOut += piece;
    return piece;
}

Cutting readAll(std::string_view text, std::string_view sizes) {
    PieceSource source{text, sizes};
    ItemStream stream;
    startStream(stream, ByteSource{readPiece, &source});
    Cutting cut;
    std::size_t before = 0;
    try {
        for (;;) {
            ItemText item;
            readItem(stream, item);
            check(item.length <= kScannedLength, "an item holds more than 255 characters");
            cut.items.emplace_back(item.text());
            const std::size_t consumed = source.handedOut - (stream.blockCount - stream.blockPosition);
            check(consumed > before, "a request consumed no byte");
            before = consumed;
            check(cut.items.size() <= text.size() + 1, "more items than bytes");
            try {
                (void)toReal(scanNumber(item.text()).value);
            } catch (const RunError& error) {
                checkThat(error.number == 6 || error.number == 13, "an item failed with an unexpected number",
                          [&] { return std::to_string(error.number); });
            }
        }
    } catch (const RunError& error) {
        cut.failure = error.number;
    }
    return cut;
}

// The values of the items (the general scan's, or the short item's when
// `shortFirst` and readShortItems takes it) and the bytes consumed after each;
// a failure of the scan or the cutting ends the list with its number.
std::vector<std::uint64_t> valuesOf(std::string_view text, std::string_view sizes, const bool shortFirst) {
    PieceSource source{text, sizes};
    ItemStream stream;
    startStream(stream, ByteSource{readPiece, &source});
    std::vector<std::uint64_t> values;
    try {
        for (;;) {
            Real value = 0;
            if (!shortFirst || readShortItems(stream, &value, 1) == 0) {
                ItemText item;
                readItem(stream, item);
                value = toReal(scanNumber(item.text()).value);
            }
            values.push_back(std::bit_cast<std::uint32_t>(value));
            values.push_back(source.handedOut - (stream.blockCount - stream.blockPosition));
        }
    } catch (const RunError& error) {
        values.push_back(static_cast<std::uint64_t>(error.number));
    }
    return values;
}

std::string describe(const Cutting& cut) {
    std::string text = std::to_string(cut.items.size()) + " items, failure " + std::to_string(cut.failure) + ":";
    for (std::size_t i = 0; i < cut.items.size() && i < 20; ++i) text += " " + printable(cut.items[i]);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes input{data, size};
    const std::size_t sizeCount = input.byte() % 8;
    const std::string_view sizes = input.take(sizeCount);
    const std::string_view text = input.rest();

    const Cutting want = referenceCutting(text);
    const Cutting whole = readAll(text, {});
    checkThat(
        whole.items == want.items && whole.failure == want.failure, "items differ from the reference cutting",
        [&] { return printable(text.substr(0, 200)) + "\n  got  " + describe(whole) + "\n  want " + describe(want); });
    const Cutting pieces = readAll(text, sizes);
    checkThat(pieces.items == whole.items && pieces.failure == whole.failure, "items depend on how the blocks arrive",
              [&] { return describe(pieces) + "\n  vs " + describe(whole); });
    check(valuesOf(text, sizes, true) == valuesOf(text, sizes, false),
          "a short item taken from the block reads otherwise than the item rules");
    return 0;
}
