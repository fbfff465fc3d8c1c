#include "companion/files/LineScan.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vardelm {

namespace {

constexpr std::size_t kBlock = 64;

// Bit k of each mask stands for byte k of a block.
struct BlockMasks {
    std::uint64_t lf = 0;
    std::uint64_t cr = 0;
    std::uint64_t nul = 0;
    std::uint64_t quote = 0;
    std::uint64_t separator = 0;
    std::uint64_t blank = 0;
    std::uint64_t tab = 0;
};

// The masks of the first `n` bytes from `p` (at most a block), a byte at a time.
BlockMasks bytewiseMasks(const char* p, const std::size_t n, const char separator) {
    BlockMasks m;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << k;
        const char c = p[k];
        if (c == '\n') m.lf |= bit;
        if (c == '\r') m.cr |= bit;
        if (c == '\0') m.nul |= bit;
        if (c == '"') m.quote |= bit;
        if (c == separator && separator != '\0') m.separator |= bit;
        if (c == ' ') m.blank |= bit;
        if (c == '\t') m.tab |= bit;
    }
    return m;
}

#if defined(__SSE2__)
// A whole block in four vectors of 16 bytes (every x86-64 processor has them).
struct Block {
    __m128i v[4];
};

Block blockAt(const char* p) {
    Block b;
    for (int k = 0; k < 4; ++k) b.v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    return b;
}

std::uint64_t maskOf(const __m128i (&equal)[4]) {
    std::uint64_t m = 0;
    for (int k = 0; k < 4; ++k) m |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(equal[k]))} << (16 * k);
    return m;
}

std::uint64_t equalMask(const Block& b, const char c) {
    const __m128i wanted = _mm_set1_epi8(c);
    const __m128i equal[4] = {_mm_cmpeq_epi8(b.v[0], wanted), _mm_cmpeq_epi8(b.v[1], wanted),
                              _mm_cmpeq_epi8(b.v[2], wanted), _mm_cmpeq_epi8(b.v[3], wanted)};
    return maskOf(equal);
}

// True when every byte of the block comes after the quote in the code
// table: no line end, NUL, quote, blank or tab (the test of most blocks of
// numbers, the cheapest).
bool holdsNoLowByte(const Block& b) {
    const __m128i lowest = _mm_min_epu8(_mm_min_epu8(b.v[0], b.v[1]), _mm_min_epu8(b.v[2], b.v[3]));
    const __m128i afterQuote = _mm_set1_epi8('"' + 1);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(lowest, afterQuote), lowest)) == 0xFFFF;
}

// True when the block holds a line end, a NUL or a quote.
bool holdsRareByte(const Block& b) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    const __m128i quote = _mm_set1_epi8('"');
    __m128i any = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
        const __m128i v = b.v[k];
        any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, quote))));
    }
    return _mm_movemask_epi8(any) != 0;
}

BlockMasks blockMasks(const Block& b, const char separator) {
    BlockMasks m;
    m.lf = equalMask(b, '\n');
    m.cr = equalMask(b, '\r');
    m.nul = equalMask(b, '\0');
    m.quote = equalMask(b, '"');
    m.separator = separator == '\0' ? 0 : equalMask(b, separator);
    m.blank = equalMask(b, ' ');
    m.tab = equalMask(b, '\t');
    return m;
}
#endif

// The set bits of `x`, in plain operations (the instruction that counts them
// is not on every x86-64 processor).
std::size_t bitCount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<std::size_t>((x * 0x0101010101010101u) >> 56);
}

// What the bytes of `select` in a block add to `scan`.
void addBytes(SegmentScan& scan, const BlockMasks& m, const std::size_t at, const std::uint64_t select,
              const std::uint64_t other, const std::uint64_t otherOrTab) {
    scan.separators += bitCount(m.separator & select);
    scan.nul = scan.nul || (m.nul & select) != 0;
    if ((m.quote & select) != 0) {
        scan.quote = true;
        scan.lastQuote = at + 63 - static_cast<std::size_t>(std::countl_zero(m.quote & select));
    }
    scan.otherThanBlank = scan.otherThanBlank || (other & select) != 0;
    scan.otherThanBlankOrTab = scan.otherThanBlankOrTab || (otherOrTab & select) != 0;
}

}  // namespace

void joinScans(SegmentScan& a, const SegmentScan& b) {
    a.separators += b.separators;
    a.nul = a.nul || b.nul;
    if (b.quote) a.lastQuote = b.lastQuote;
    a.quote = a.quote || b.quote;
    a.otherThanBlank = a.otherThanBlank || b.otherThanBlank;
    a.otherThanBlankOrTab = a.otherThanBlankOrTab || b.otherThanBlankOrTab;
}

PartLines scanLines(const std::string_view part, const char separator) {
    PartLines found;
    SegmentScan open;
    const std::uint64_t tabIsOther = separator == '\t' ? ~std::uint64_t{0} : 0;
    found.leadingLf = !part.empty() && part.front() == '\n';
    // 1 when the byte before the block is a CR, so that an LF first in the
    // block is no line end of its own; a leading LF is set aside likewise.
    std::uint64_t afterCr = found.leadingLf ? 1 : 0;
#if defined(__SSE2__)
    // The separators of the blocks without a rare byte, counted in the 16
    // lanes of a vector (at most 4 a block in each), added to the segment
    // before a lane could overflow and whenever the segment ends.
    const __m128i separators = _mm_set1_epi8(separator);
    __m128i counted = _mm_setzero_si128();
    unsigned countedBlocks = 0;
    const auto addCounted = [&] {
        const __m128i sums = _mm_sad_epu8(counted, _mm_setzero_si128());
        open.separators += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
        counted = _mm_setzero_si128();
        countedBlocks = 0;
    };
#endif
    for (std::size_t at = 0; at < part.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, part.size() - at);
        const char* const p = part.data() + at;
        BlockMasks m;
#if defined(__SSE2__)
        if (n == kBlock) {
            const Block block = blockAt(p);
            const bool noLowByte = holdsNoLowByte(block);
            if (noLowByte || !holdsRareByte(block)) {
                // Most blocks of a long line: only separators and blanks (a
                // separator that is none counts no NUL: there is none here).
                for (int k = 0; k < 4; ++k) counted = _mm_sub_epi8(counted, _mm_cmpeq_epi8(block.v[k], separators));
                if (++countedBlocks == 63) addCounted();
                if (noLowByte) {
                    open.otherThanBlank = true;
                    open.otherThanBlankOrTab = true;
                } else if (!open.otherThanBlank || !open.otherThanBlankOrTab) {
                    const std::uint64_t blank = equalMask(block, ' ');
                    const std::uint64_t tab = equalMask(block, '\t');
                    open.otherThanBlank = open.otherThanBlank || (~blank & ~(tab & ~tabIsOther)) != 0;
                    open.otherThanBlankOrTab = open.otherThanBlankOrTab || (~blank & ~tab) != 0;
                }
                afterCr = 0;
                continue;
            }
            addCounted();
            m = blockMasks(block, separator);
        } else {
            addCounted();
            m = bytewiseMasks(p, n, separator);
        }
#else
        m = bytewiseMasks(p, n, separator);
#endif
        const std::uint64_t valid = n == kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
        const std::uint64_t lfOfCrLf = m.lf & ((m.cr << 1) | afterCr);
        std::uint64_t ends = (m.lf & ~lfOfCrLf) | m.cr;
        afterCr = m.cr >> 63;
        const std::uint64_t content = valid & ~(m.lf | m.cr);
        const std::uint64_t otherOrTab = content & ~m.blank & ~m.tab;
        const std::uint64_t other = content & ~m.blank & ~(m.tab & ~tabIsOther);
        std::uint64_t rest = valid;  // the bytes not yet given to a segment
        while (ends != 0) {
            const int bit = std::countr_zero(ends);
            addBytes(open, m, at, rest & ((std::uint64_t{1} << bit) - 1), other, otherOrTab);
            found.segments.push_back(open);
            found.ends.push_back(at + static_cast<std::size_t>(bit));
            open = {};
            rest &= ~((std::uint64_t{2} << bit) - 1);
            ends &= ends - 1;
        }
        addBytes(open, m, at, rest, other, otherOrTab);
    }
#if defined(__SSE2__)
    addCounted();
#endif
    found.segments.push_back(open);
    return found;
}

namespace {

// The masks of the bytes of a block that the separator's count looks at.
struct SeparatorMasks {
    std::uint64_t quote = 0;
    std::uint64_t lineEnd = 0;
    std::uint64_t separators[3] = {0, 0, 0};
};

constexpr char kSeparators[3] = {',', '\t', ';'};

SeparatorMasks separatorMasks(const char* p, const std::size_t n) {
    SeparatorMasks m;
#if defined(__SSE2__)
    if (n == kBlock) {
        const Block block = blockAt(p);
        m.quote = equalMask(block, '"');
        m.lineEnd = equalMask(block, '\n') | equalMask(block, '\r');
        for (int k = 0; k < 3; ++k) m.separators[k] = equalMask(block, kSeparators[k]);
        return m;
    }
#endif
    const BlockMasks bytes = bytewiseMasks(p, n, ',');
    m.quote = bytes.quote;
    m.lineEnd = bytes.lf | bytes.cr;
    m.separators[0] = bytes.separator;
    m.separators[1] = bytes.tab;
    m.separators[2] = bytewiseMasks(p, n, ';').separator;
    return m;
}

// Bit k set when an odd number of the bits 0 to k of `x` are.
std::uint64_t oddBitsUpTo(std::uint64_t x) {
    for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
    return x;
}

}  // namespace

void countSeparators(SeparatorCount& count, const std::string_view text) {
    std::size_t at = 0;
    if (!count.started) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
        if (at == text.size()) return;
        count.started = true;
    }
    for (; at < text.size() && !count.done; at += kBlock) {
        const std::size_t n = std::min(kBlock, text.size() - at);
        const SeparatorMasks m = separatorMasks(text.data() + at, n);
        std::uint64_t valid = n == kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
        // In quotes after each byte; a line end or a separator is no quote,
        // so it stands in quotes when the byte before it does.
        const std::uint64_t quoted = oddBitsUpTo(m.quote) ^ (count.quoted ? ~std::uint64_t{0} : 0);
        const std::uint64_t ends = m.lineEnd & ~quoted & valid;
        if (ends != 0) {
            valid &= (std::uint64_t{1} << std::countr_zero(ends)) - 1;
            count.done = true;
        }
        for (int k = 0; k < 3; ++k) count.counts[k] += bitCount(m.separators[k] & ~quoted & valid);
        count.quoted = (quoted >> (n - 1) & 1) != 0;
    }
}

char separatorOf(const SeparatorCount& count) {
    const std::size_t* most = std::max_element(count.counts, count.counts + 3);
    return *most == 0 ? '\0' : kSeparators[most - count.counts];
}

}  // namespace vardelm
