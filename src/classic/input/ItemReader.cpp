#include "classic/input/ItemReader.h"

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

#if defined(__SSE2__)
// Where the digits are among the 64 bytes of the block from `base` on: bit
// k for byte base + k. Items are taken with the help of this mask where they
// can be (takeItemsByChunks, below): the runs of digits give where the whole
// part, the point and the places of each end, with no branch on the bytes,
// and the next item's start follows from them.
struct DigitBytes {
    std::size_t base = 0;
    std::uint64_t digits = 0;
};

// The powers of ten for the places of such items, as integers and as doubles.
constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
#endif

}  // namespace

void startStream(ItemStream& stream, const ByteSource source) {
    stream.source = source;
    stream.blockCount = 0;
    stream.blockPosition = 0;
    stream.dataAvailable = true;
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

namespace {

#if defined(__SSE2__)
DigitBytes digitBytesAt(const unsigned char* const block, const std::size_t base) {
    DigitBytes bytes;
    bytes.base = base;
    for (int k = 0; k < 4; ++k) {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + base + 16 * k));
        const __m128i offsets = _mm_sub_epi8(text, _mm_set1_epi8('0'));
        const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets);
        bytes.digits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(digit))} << (16 * k);
    }
    return bytes;
}

// The value of the `count` (at most 8) digits just before `end`; the 8 bytes
// before `end` are in the block.
inline std::uint64_t valueOfDigitsBefore(const unsigned char* const end, const unsigned count) {
    static constexpr std::uint64_t kTopBytes[] = {0,
                                                  0xFF00000000000000u,
                                                  0xFFFF000000000000u,
                                                  0xFFFFFF0000000000u,
                                                  0xFFFFFFFF00000000u,
                                                  0xFFFFFFFFFF000000u,
                                                  0xFFFFFFFFFFFF0000u,
                                                  0xFFFFFFFFFFFFFF00u,
                                                  0xFFFFFFFFFFFFFFFFu};
    std::uint64_t word;
    std::memcpy(&word, end - 8, sizeof word);  // the first of the 8 in the lowest byte
    return detail::valueOfEightDigits((word ^ 0x3030303030303030u) & kTopBytes[count]);
}

// Short items taken from the block 64 bytes at a time, from `position` on:
// each an optional sign, at most 8 digits, an optional point and at most 8
// digits (15 digits at most), ended by a blank or a lone CR with an ordinary
// byte behind it, or by a comma, an LF or a CR LF. For these readItem
// consumes just the item and that separator, and looks at no byte beyond
// them but the one behind a blank or a lone CR; the value is the one
// scanShortForm gives: the digits as a whole number below 10^15, divided by
// the power of ten of the places (no digit, or zeros alone, give 0). The
// first other item is left, untouched, to the item rules (a blank before an
// item, a tab, a NUL, the end mark, a second point or sign, a mark, longer
// runs of digits). Stores the values, moves `position` past the items; their
// count.
std::size_t takeItemsByChunks(const ItemStream& stream, std::size_t& position, Real* const values,
                              const std::size_t count) {
    const unsigned char* const block = stream.block;
    DigitBytes bytes;
    bool looked = false;
    std::size_t at = position;
    std::size_t taken = 0;
    for (; taken < count; ++taken) {
        // A new look where the item and what ends it may not be inside the
        // 64 bytes looked at: 18 characters, a CR LF and the byte behind.
        // The 8 bytes before an item are read too.
        if (!looked || at + 21 > bytes.base + 64) {
            if (at < 8 || at + 64 > stream.blockCount) break;
            bytes = digitBytesAt(block, at);
            looked = true;
        }
        const unsigned char* const text = block + bytes.base;
        const auto offset = static_cast<unsigned>(at - bytes.base);
        const unsigned char first = text[offset];
        if (first == ' ') break;  // the item rules skip blanks first
        const unsigned start = offset + static_cast<unsigned>((first == '-') | (first == '+'));
        // Each run of digits is measured before anything behind it is read:
        // all the bytes read are then inside the 64.
        const std::uint64_t others = ~bytes.digits;
        const auto pointAt = static_cast<unsigned>(std::countr_zero(others >> start)) + start;
        const unsigned wholeDigits = pointAt - start;
        if (wholeDigits > 8) break;
        const unsigned placesAt = pointAt + (text[pointAt] == '.' ? 1 : 0);
        const auto end =
            placesAt != pointAt ? static_cast<unsigned>(std::countr_zero(others >> placesAt)) + placesAt : pointAt;
        const unsigned places = end - placesAt;
        if (places > 8 || wholeDigits + places > 15) break;
        unsigned next = end + 1;
        const unsigned char separator = text[end];
        if (separator == '\r' && text[next] == '\n') {
            ++next;
        } else if (separator == ' ' || separator == '\r') {
            if (kKinds[text[next]] != Kind::Ordinary) break;
        } else if (separator != ',' && separator != '\n') {
            break;
        }
        const std::uint64_t mantissa = valueOfDigitsBefore(text + pointAt, wholeDigits) * kPowersOfTen[places] +
                                       valueOfDigitsBefore(text + end, places);
        const double magnitude = static_cast<double>(mantissa) / kExactPowersOfTen[places];
        const double value = first == '-' && mantissa != 0 ? -magnitude : magnitude;
        // As toReal rounds it, far inside the Real range.
        values[taken] = static_cast<Real>(value);
        at = bytes.base + next;
    }
    position = at;
    return taken;
}
#else
std::size_t takeItemsByChunks(const ItemStream&, std::size_t&, Real*, std::size_t) { return 0; }
#endif

}  // namespace

std::size_t readShortItems(ItemStream& stream, Real* const values, const std::size_t count) {
    if (!stream.dataAvailable) return 0;
    if constexpr (FLT_EVAL_METHOD != 0) return 0;  // the divisions must round as doubles
    std::size_t position = stream.blockPosition;
    std::size_t taken = 0;
    while (taken < count) {
        taken += takeItemsByChunks(stream, position, values + taken, count - taken);
        if (taken == count) break;
        // One item the chunks did not take, through the short form alone.
        double value;
        const std::size_t end = shortItemEnd(stream, position, value);
        if (end == 0) break;
        // As toReal rounds it: a short form's magnitude is below 10^15,
        // far inside the Real range.
        values[taken++] = static_cast<Real>(value);
        position = end;
    }
    stream.blockPosition = position;
    return taken;
}

}  // namespace vardelm
