#include "companion/tree/RepeatedNames.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "core/BucketPlaces.h"

namespace vardelm {

namespace {

// A slot holds the index + 1 in its low bits and the top bits of the hash
// above them, so that most names of other hashes are passed over without
// reading their text.
constexpr unsigned kIndexBits = 40;
constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kIndexBits) - 1;

std::uint64_t tagOf(const std::uint64_t hash) { return hash >> kIndexBits << kIndexBits; }

std::uint64_t mixed(std::uint64_t h) {
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ULL;
    h ^= h >> 32;
    return h;
}

std::size_t tableSize(const std::size_t names) {
    std::size_t size = 16;
    while (size < 2 * names) size *= 2;
    return size;
}

}  // namespace

std::uint64_t nameHash(const std::string_view name) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ name.size();
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + i, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 29;
    }
    if (i < name.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + i, name.size() - i);
        h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
    }
    return mixed(h);
}

NamesSeen::NamesSeen(const std::vector<std::string>& list, const std::size_t expected)
    : names(list), slots(tableSize(expected), 0), mask(slots.size() - 1) {}

bool NamesSeen::add(const std::size_t index, const std::uint64_t hash) {
    if (2 * (count + 1) > slots.size()) grow();
    const std::uint64_t tag = tagOf(hash);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = slots[at];
        if (slot == 0) {
            slots[at] = tag | (index + 1);
            ++count;
            return true;
        }
        if ((slot & ~kIndexMask) == tag && names[(slot & kIndexMask) - 1] == names[index]) return false;
    }
}

void NamesSeen::grow() {
    std::vector<std::uint64_t> old(slots.size() * 2, 0);
    old.swap(slots);
    mask = slots.size() - 1;
    for (const std::uint64_t slot : old) {
        if (slot == 0) continue;
        const std::size_t index = (slot & kIndexMask) - 1;
        std::size_t at = nameHash(names[index]) & mask;
        while (slots[at] != 0) at = (at + 1) & mask;
        slots[at] = slot;
    }
}

bool anyNameTwice(const std::vector<std::string>& names, const std::uint64_t* hashes, const ParallelWork& work) {
    // The names are sorted by the top bits of their hashes into buckets
    // small enough for a table of each to stay in the cache; equal names
    // meet in one bucket. Runs of names (chunks) are hashed and sorted side
    // by side, then the buckets are searched side by side.
    const std::size_t count = names.size();
    unsigned bits = 0;
    while (bits < 16 && (count >> bits) > 2048) ++bits;
    const std::size_t buckets = std::size_t{1} << bits;
    const auto bucketOf = [bits](const std::uint64_t hash) {
        return bits == 0 ? std::size_t{0} : static_cast<std::size_t>(hash >> (64 - bits));
    };
    const std::size_t chunks =
        work.parallel() ? std::clamp<std::size_t>(count / 4096, 1, std::size_t{4} * work.threads) : 1;
    const auto chunkStart = [&](const std::size_t c) { return count * c / chunks; };

    std::vector<std::size_t> place(chunks * buckets, 0);  // by chunk, then bucket: a count, then a place
    runItems(work, chunks, [&](const std::size_t c) {
        for (std::size_t t = chunkStart(c); t < chunkStart(c + 1); ++t) ++place[c * buckets + bucketOf(hashes[t])];
    });
    // The names of a bucket in the order of the list: chunk by chunk.
    const std::vector<std::size_t> bucketStart = placeByBucket(place, chunks, buckets);
    struct Entry {
        std::uint64_t hash;
        std::size_t index;
    };
    // Filled by the threads themselves, left unset until then.
    const std::unique_ptr<Entry[]> sorted(new Entry[count]);
    runItems(work, chunks, [&](const std::size_t c) {
        for (std::size_t t = chunkStart(c); t < chunkStart(c + 1); ++t)
            sorted[place[c * buckets + bucketOf(hashes[t])]++] = {hashes[t], t};
    });

    std::atomic<bool> twice{false};
    const std::size_t groups = work.parallel() ? std::min<std::size_t>(buckets, std::size_t{4} * work.threads) : 1;
    runItems(work, groups, [&](const std::size_t g) {
        std::vector<std::uint32_t> table;  // 0 for a free slot, else a place in the bucket + 1
        for (std::size_t b = buckets * g / groups; b < buckets * (g + 1) / groups; ++b) {
            if (twice.load(std::memory_order_relaxed)) return;
            const Entry* entries = sorted.get() + bucketStart[b];
            const std::size_t size = bucketStart[b + 1] - bucketStart[b];
            table.assign(tableSize(size), 0);
            const std::size_t mask = table.size() - 1;
            for (std::size_t e = 0; e < size; ++e) {
                std::size_t slot = entries[e].hash & mask;
                for (; table[slot] != 0; slot = (slot + 1) & mask) {
                    const Entry& other = entries[table[slot] - 1];
                    if (other.hash == entries[e].hash && names[other.index] == names[entries[e].index]) {
                        twice = true;
                        return;
                    }
                }
                table[slot] = static_cast<std::uint32_t>(e + 1);
            }
        }
    });
    return twice;
}

bool anyNameTwice(const std::vector<std::string>& names, const ParallelWork& work) {
    const std::unique_ptr<std::uint64_t[]> hashes(new std::uint64_t[names.size()]);
    const std::size_t chunks = work.parallel() ? std::size_t{4} * work.threads : 1;
    runItems(work, chunks, [&](const std::size_t c) {
        for (std::size_t t = names.size() * c / chunks; t < names.size() * (c + 1) / chunks; ++t)
            hashes[t] = nameHash(names[t]);
    });
    return anyNameTwice(names, hashes.get(), work);
}

}  // namespace vardelm
