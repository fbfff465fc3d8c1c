#include "companion/files/NameIndex.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace vardelm {

namespace {

char keyChar(const char c) { return c == '_' ? ' ' : c; }

// A hash of the name's key, mixed so that its highest and lowest bits both
// spread.
std::uint64_t keyHash(const std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : name) {
        h ^= static_cast<unsigned char>(keyChar(c));
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

std::size_t tableOf(const NameIndex& index, const std::uint64_t hash) {
    return index.tableBits == 0 ? 0 : static_cast<std::size_t>(hash >> (64 - index.tableBits));
}

// Bits of the hash that neither the table nor the slot was chosen by, to
// tell most names of a probe apart without comparing them.
std::uint64_t tagOf(const std::uint64_t hash) { return hash >> 16 << 32; }

constexpr std::uint64_t kPositionBits = 0xffffffffULL;

// Names per table, about: small enough for a table to stay in a cache.
constexpr std::size_t kNamesPerTable = 4096;

}  // namespace

bool sameSpecies(const std::string_view a, const std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k] && keyChar(a[k]) != keyChar(b[k])) return false;
    return true;
}

std::size_t NameIndex::find(const std::vector<std::string>& names, const std::string_view name) const {
    if (slots.empty()) return none;
    const std::uint64_t hash = keyHash(name);
    const std::size_t table = tableOf(*this, hash);
    const std::uint64_t* const slot = slots.data() + tableStart[table];
    const std::uint32_t mask = tableMask[table];
    for (std::uint32_t at = static_cast<std::uint32_t>(hash) & mask;; at = (at + 1) & mask) {
        const std::uint64_t entry = slot[at];
        if (entry == 0) return none;
        if ((entry & ~kPositionBits) != tagOf(hash)) continue;
        const std::size_t position = static_cast<std::size_t>(entry & kPositionBits) - 1;
        if (sameSpecies(names[position], name)) return position;
    }
}

NameIndex indexNames(const std::vector<std::string>& names, const ParallelWork& work) {
    const std::size_t n = names.size();
    if (n >= kPositionBits) throw std::length_error("too many names to index");
    NameIndex index;
    if (n == 0) return index;
    index.tableBits = static_cast<unsigned>(std::bit_width(std::max<std::size_t>(n / kNamesPerTable, 1)) - 1);
    const std::size_t tables = std::size_t{1} << index.tableBits;

    // The hashes, and the names of each table in the order of the list,
    // from pieces of the list counted and placed side by side.
    const std::size_t pieces = std::min<std::size_t>(n / 1024 + 1, std::size_t{4} * std::max(work.threads, 1u));
    const auto pieceStart = [&](const std::size_t p) { return n * p / pieces; };
    // The large lists are sized without being cleared, and first written
    // side by side: a million names' pages found by one thread, each
    // cleared by the system, held up the others.
    std::vector<std::uint64_t, UninitialisedAllocator<std::uint64_t>> hashes(n);
    std::vector<std::size_t> counts(pieces * tables, 0);  // by piece, then table
    runItems(work, pieces, [&](const std::size_t p) {
        std::size_t* const count = counts.data() + p * tables;
        for (std::size_t i = pieceStart(p); i < pieceStart(p + 1); ++i) {
            hashes[i] = keyHash(names[i]);
            ++count[tableOf(index, hashes[i])];
        }
    });
    std::vector<std::size_t> tableNames(tables + 1, 0);  // where each table's names start in `order`
    std::vector<std::size_t> placeAt(pieces * tables);
    std::size_t placed = 0;
    for (std::size_t t = 0; t < tables; ++t) {
        tableNames[t] = placed;
        for (std::size_t p = 0; p < pieces; ++p) {
            placeAt[p * tables + t] = placed;
            placed += counts[p * tables + t];
        }
    }
    tableNames[tables] = placed;
    std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>> order(n);
    runItems(work, pieces, [&](const std::size_t p) {
        std::size_t* const place = placeAt.data() + p * tables;
        for (std::size_t i = pieceStart(p); i < pieceStart(p + 1); ++i)
            order[place[tableOf(index, hashes[i])]++] = static_cast<std::uint32_t>(i);
    });

    // Each table at most half full.
    index.tableStart.resize(tables);
    index.tableMask.resize(tables);
    std::size_t slots = 0;
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t size = std::bit_ceil(std::max<std::size_t>(2 * (tableNames[t + 1] - tableNames[t]), 2));
        index.tableStart[t] = slots;
        index.tableMask[t] = static_cast<std::uint32_t>(size - 1);
        slots += size;
    }
    index.slots.resize(slots);
    // The first repeat of each table; the list's is the first of them.
    std::vector<std::size_t> repeat(tables, NameIndex::none), repeated(tables, NameIndex::none);
    runItems(work, tables, [&](const std::size_t t) {
        std::uint64_t* const slot = index.slots.data() + index.tableStart[t];
        const std::uint32_t mask = index.tableMask[t];
        std::fill(slot, slot + mask + 1, std::uint64_t{0});
        for (std::size_t k = tableNames[t]; k < tableNames[t + 1]; ++k) {
            const std::uint32_t i = order[k];
            const std::uint64_t hash = hashes[i];
            for (std::uint32_t at = static_cast<std::uint32_t>(hash) & mask;; at = (at + 1) & mask) {
                const std::uint64_t entry = slot[at];
                if (entry == 0) {
                    slot[at] = tagOf(hash) | (std::uint64_t{i} + 1);
                    break;
                }
                if ((entry & ~kPositionBits) != tagOf(hash)) continue;
                const std::size_t earlier = static_cast<std::size_t>(entry & kPositionBits) - 1;
                if (!sameSpecies(names[earlier], names[i])) continue;
                if (repeat[t] == NameIndex::none) {
                    repeat[t] = i;
                    repeated[t] = earlier;
                }
                break;
            }
        }
    });
    for (std::size_t t = 0; t < tables; ++t)
        if (repeat[t] < index.firstRepeat) {
            index.firstRepeat = repeat[t];
            index.repeated = repeated[t];
        }
    return index;
}

}  // namespace vardelm
