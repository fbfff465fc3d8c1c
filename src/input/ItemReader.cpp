#include "input/ItemReader.h"

#include <algorithm>
#include <array>

#include "core/RunError.h"
#include "text/NumberSyntax.h"

namespace vardelm {

namespace {

enum class Kind : unsigned char { Ordinary, Tab, Nul, Blank, Comma, CarriageReturn, LineFeed, EndMark };

constexpr std::array<Kind, 256> kKinds = [] {
    std::array<Kind, 256> kinds{};
    kinds.fill(Kind::Ordinary);
    kinds[0x09] = Kind::Tab;
    kinds[0x00] = Kind::Nul;
    kinds[0x20] = Kind::Blank;
    kinds[','] = Kind::Comma;
    kinds[0x0D] = Kind::CarriageReturn;
    kinds[0x0A] = Kind::LineFeed;
    kinds[0x1A] = Kind::EndMark;
    return kinds;
}();

// Reads the next block; false when the data has ended.
bool refill(ItemStream& stream) {
    const std::size_t count = stream.source.readBlock(stream.source.context, stream.block, kReadAhead);
    if (count == 0) {
        stream.dataAvailable = false;
        return false;
    }
    stream.blockCount = count < kReadAhead ? count : kReadAhead;
    stream.blockPosition = 0;
    return true;
}

// The kind of the next byte without handing it out (Kind::EndMark when the
// data has ended). The mark 0x1A is never handed out: the stream stays on it.
inline Kind peek(ItemStream& stream) {
    if (!stream.dataAvailable) return Kind::EndMark;
    if (stream.blockPosition == stream.blockCount && !refill(stream)) return Kind::EndMark;
    const Kind kind = kKinds[stream.block[stream.blockPosition]];
    if (kind == Kind::EndMark) stream.dataAvailable = false;
    return kind;
}

inline void consume(ItemStream& stream) { ++stream.blockPosition; }

void skipBlanks(ItemStream& stream) {
    while (peek(stream) == Kind::Blank) consume(stream);
}

// A CR has been consumed; an LF right behind it belongs to the same line end.
// On a terminal only an LF already there is looked at: Enter sends no LF, and
// waiting for the next key would hold the line back.
void finishCarriageReturn(ItemStream& stream) {
    if (stream.source.terminal && stream.blockPosition == stream.blockCount) return;
    if (peek(stream) == Kind::LineFeed) consume(stream);
}

// Collects the item's bytes and returns the kind of the byte that ended it
// (consumed), or Kind::EndMark when the data ended.
Kind collect(ItemStream& stream, ItemText& item) {
    std::size_t length = 0;
    std::size_t dropped = 0;  // NULs
    bool started = false;     // a character other than a tab has been collected
    for (;;) {
        // The common bytes of an item, straight from the block.
        if (started && stream.dataAvailable) {
            const unsigned char* const block = stream.block;
            std::size_t position = stream.blockPosition;
            const std::size_t count = stream.blockCount;
            while (position < count && kKinds[block[position]] == Kind::Ordinary) {
                if (++length > kLongestItem) fail(5);
                if (item.length < kScannedLength) item.characters[item.length++] = static_cast<char>(block[position]);
                ++position;
            }
            stream.blockPosition = position;
        }
        const Kind kind = peek(stream);
        switch (kind) {
            case Kind::EndMark: return kind;
            case Kind::Blank:
            case Kind::Comma:
            case Kind::CarriageReturn:
            case Kind::LineFeed: consume(stream); return kind;
            case Kind::Nul:
                // Dropped, yet from a source that may never end not without
                // limit: nothing but NULs (/dev/zero) would hold the reading
                // forever.
                consume(stream);
                if (++dropped > kLongestItem && !stream.source.ends) fail(5);
                continue;
            case Kind::Tab:
            case Kind::Ordinary: break;
        }
        const char c = static_cast<char>(stream.block[stream.blockPosition]);
        consume(stream);
        if (++length > kLongestItem) fail(5);
        if (!started) {
            if (kind == Kind::Tab) continue;
            started = true;
        }
        if (item.length < kScannedLength) item.characters[item.length++] = c;
    }
}

// Where the stream stands after the short item at `position` in the block,
// when readShortItems takes it (a position after `position`); 0 otherwise.
inline std::size_t shortItemEnd(const ItemStream& stream, std::size_t position, double& value) {
    const unsigned char* const block = stream.block;
    const std::size_t count = stream.blockCount;
    while (position < count && block[position] == ' ') ++position;
    // Every byte readItem would look at must be in the block: it decides
    // nothing at the block's end (a refill, or a terminal's CR) here.
    const auto text = reinterpret_cast<const char*>(block + position);
    const std::size_t room = std::min(count - position, kScannedLength);
    const char* const stop = scanShortForm(text, text + room, value);
    if (stop == nullptr || stop == text + room) return 0;
    position += static_cast<std::size_t>(stop - text);
    // The item is the short form whole, when a separator ends it: no tab,
    // NUL or end mark in it, and fewer than 255 characters.
    Kind kind = kKinds[block[position++]];
    if (kind == Kind::Blank) {
        while (position < count && block[position] == ' ') ++position;
        if (position == count) return 0;
        kind = kKinds[block[position]];
        if (kind == Kind::Comma || kind == Kind::LineFeed || kind == Kind::CarriageReturn)
            ++position;
        else if (kind == Kind::EndMark)
            return 0;
    } else if (kind != Kind::Comma && kind != Kind::LineFeed && kind != Kind::CarriageReturn) {
        return 0;
    }
    if (kind == Kind::CarriageReturn) {
        if (position == count) return 0;
        const Kind next = kKinds[block[position]];
        if (next == Kind::LineFeed)
            ++position;
        else if (next == Kind::EndMark)
            return 0;
    }
    return position;
}

}  // namespace

void startStream(ItemStream& stream, const ByteSource source) {
    stream.source = source;
    stream.blockCount = 0;
    stream.blockPosition = 0;
    stream.dataAvailable = true;
}

std::size_t readShortItems(ItemStream& stream, Real* const values, const std::size_t count) {
    if (!stream.dataAvailable) return 0;
    std::size_t position = stream.blockPosition;
    std::size_t taken = 0;
    for (double value; taken < count; ++taken) {
        const std::size_t end = shortItemEnd(stream, position, value);
        if (end == 0) break;
        // As toReal rounds it: a short form's magnitude is below 10^15,
        // far inside the Real range.
        values[taken] = static_cast<Real>(value);
        position = end;
    }
    stream.blockPosition = position;
    return taken;
}

void readItem(ItemStream& stream, ItemText& item) {
    item.length = 0;
    skipBlanks(stream);
    if (peek(stream) == Kind::EndMark) fail(62);

    switch (collect(stream, item)) {
        case Kind::Blank:
            skipBlanks(stream);
            switch (peek(stream)) {
                case Kind::Comma:
                case Kind::LineFeed: consume(stream); break;
                case Kind::CarriageReturn:
                    consume(stream);
                    finishCarriageReturn(stream);
                    break;
                default: break;  // the byte begins the next item
            }
            break;
        case Kind::CarriageReturn: finishCarriageReturn(stream); break;
        default: break;  // a comma, an LF alone, or the end of the data
    }
}

}  // namespace vardelm
