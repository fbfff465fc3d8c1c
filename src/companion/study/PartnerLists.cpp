/*
 * Builds, for each distance class, one flat array of partners with the offset at which each
 * species begins. The lists come either from pairs already sorted into classes or straight from
 * the distance matrix. Both ways count first, turn the counts into offsets by a running sum, then
 * place each partner in its slot. The matrix way spreads the rows over threads without locks,
 * since each row has its own slots, and gathers the distance sums and degrees of each class as it
 * goes.
 */
#include "companion/study/PartnerLists.h"

#include <algorithm>

#include "companion/study/CompensatedSum.h"

namespace vardelm {

// Pairs (0,1), (0,2), (1,2) of 3 species give the counts 0, 2, 1, 0 in `start`, which the running
// sum makes 0, 2, 3, 3; `partner` becomes 1, 2, 2. Every `a` and `b` must be below `species`.
PartnerLists partnerListsOf(const std::size_t species, std::span<const SpeciesPair> pairs) {
    PartnerLists result;
    result.species = species;
    result.start.assign(species + 1, 0);
    std::vector<std::size_t> degree(species, 0);
    for (const SpeciesPair& pair : pairs) {
        ++result.start[pair.a + 1];
        ++degree[pair.a];
        ++degree[pair.b];
    }
    for (std::size_t a = 0; a < species; ++a) result.start[a + 1] += result.start[a];
    result.partner.resize(pairs.size());
    // A copy of the offsets to move along while placing, as `start` itself must stay at the
    // beginning of each list.
    std::vector<std::uint32_t> next(result.start.begin(), result.start.end() - 1);
    for (const SpeciesPair& pair : pairs) result.partner[next[pair.a]++] = pair.b;
    for (std::size_t a = 0; a < species; ++a)
        std::sort(result.partner.begin() + result.start[a], result.partner.begin() + result.start[a + 1]);
    // Without species max_element would return the end, which must not be read.
    if (species > 0) result.largestDegree = *std::max_element(degree.begin(), degree.end());
    return result;
}

std::vector<PartnerLists> partnerListsOf(const std::size_t species, const std::vector<DistanceClass>& classes) {
    std::vector<PartnerLists> result;
    result.reserve(classes.size());
    for (const DistanceClass& c : classes) result.push_back(partnerListsOf(species, c.pairList));
    return result;
}

namespace {

// The first row of each of about `count` blocks of rows that hold about as
// many pairs a < b each, and the row count last.
std::vector<std::size_t> rowBlocks(const std::size_t species, const std::size_t count) {
    // With 5 species and a count of 2 there are 10 pairs, 4, 3, 2 and 1 in rows 0 to 3. The half,
    // 5, is first reached before row 2, where 7 lie below, so the result is 0, 2, 4. The last
    // species has no partner above it and gets no row.
    std::vector<std::size_t> first{0};
    const std::size_t rows = species < 2 ? 0 : species - 1;
    const double pairs = static_cast<double>(species) * static_cast<double>(rows) / 2;
    double below = 0;
    std::size_t block = 1;
    for (std::size_t a = 0; a < rows; ++a) {
        // One long row may pass several targets at once; the test against first.back() then keeps
        // a block from being empty, and fewer than `count` come out.
        for (; block < count && below >= pairs * static_cast<double>(block) / static_cast<double>(count); ++block)
            if (a > first.back()) first.push_back(a);
        below += static_cast<double>(species - 1 - a);
    }
    first.push_back(rows);
    return first;
}

}  // namespace

ClassPartners sortIntoPartnerLists(const PairDistances& distances, const ClassLimits& limits, const ParallelWork& work,
                                   const RowsDone& rowsDone) {
    const std::size_t n = distances.species;
    const std::size_t classCount = limits.classes();
    ClassPartners result;
    // Here a pair may belong to several classes, which the single class number of classOf cannot
    // express. The pair lists are emptied once the partner lists are made.
    if (!limits.rising) {
        result.sorting = sortIntoClasses(distances, limits);
        result.lists = partnerListsOf(n, result.sorting.classes);
        for (DistanceClass& c : result.sorting.classes) c.pairList = {};
        if (rowsDone) rowsDone(n);
        return result;
    }
    const auto classOf = [&](const double d) {
        // classCount stands for a distance that lies in no class.
        std::size_t k = classCount;
        forEachClassOf(limits, d, [&](const std::size_t c) { k = c; });
        return k;
    };
    std::vector<PartnerLists>& lists = result.lists;
    lists.resize(classCount);
    for (PartnerLists& list : lists) {
        list.species = n;
        list.start.assign(n + 1, 0);
    }
    const std::size_t blocksWanted = work.parallel() ? 4 * std::size_t{work.threads} : 1;
    const std::vector<std::size_t> first = rowBlocks(n, blocksWanted);
    const std::size_t blocks = first.size() - 1;
    // The partners above each species in each class, counted.
    std::vector<ClassSorting> outside(blocks);
    // Each row lies in one block, so start[a + 1] is written by a single thread, and pairs outside
    // the classes are counted in the block's own entry of `outside`.
    runItems(work, blocks, [&](const std::size_t block) {
        for (std::size_t a = first[block]; a < first[block + 1]; ++a) {
            const double* row = distances.row(a);
            for (std::size_t b = a + 1; b < n; ++b) {
                const std::size_t k = classOf(row[b - a - 1]);
                if (k < classCount)
                    ++lists[k].start[a + 1];
                else
                    countPairInNoClass(outside[block], limits, row[b - a - 1]);
            }
        }
    });
    // Needs the counts of all blocks; from here on `start` is fixed and `partner` has its final
    // size.
    runItems(work, classCount, [&](const std::size_t k) {
        std::vector<std::uint32_t>& start = lists[k].start;
        for (std::size_t a = 0; a < n; ++a) start[a + 1] += start[a];
        lists[k].partner.resize(start[n]);
    });
    // Then placed and summed a share of the rows at a time: the blocks of a
    // share side by side, each class's distances in the order of the pair
    // walk, share after share.
    // Up to 64 shares of at least 2^17 pairs each: with its rows let go, a
    // large matrix is held beside the lists of one share at the most, and a
    // small one is not cut finer than is worth the rounds.
    const std::size_t shareCount = std::clamp<std::size_t>(distances.pairs() >> 17, 1, 64);
    const std::vector<std::size_t> shares = rowBlocks(n, shareCount);
    // For each class, the partners of each species in both directions, unlike the lists, which
    // hold only those above.
    std::vector<std::vector<std::uint32_t>> partners(classCount, std::vector<std::uint32_t>(n, 0));
    std::vector<CompensatedSum> distanceSums(classCount);
    for (std::size_t share = 0; share + 1 < shares.size(); ++share) {
        const std::size_t from = shares[share];
        const std::size_t to = shares[share + 1];
        // No more parts than rows, so none is empty. Rows 10 to 19 in 4 parts are cut at 12, 15
        // and 17.
        const std::size_t parts = std::min(blocksWanted, to - from);
        runItems(work, parts, [&](const std::size_t part) {
            std::vector<std::uint32_t*> next(classCount);
            for (std::size_t a = from + (to - from) * part / parts; a < from + (to - from) * (part + 1) / parts; ++a) {
                // Placing uses the same classOf as counting, so each row fills exactly its slots,
                // and `b` rising leaves them ascending without a sort.
                for (std::size_t k = 0; k < classCount; ++k) next[k] = lists[k].partner.data() + lists[k].start[a];
                const double* row = distances.row(a);
                for (std::size_t b = a + 1; b < n; ++b) {
                    const std::size_t k = classOf(row[b - a - 1]);
                    if (k < classCount) *next[k]++ = static_cast<std::uint32_t>(b);
                }
            }
        });
        // One thread adds up a whole class, rows and partners rising, so the rounding of its sum
        // does not depend on the number of threads.
        runItems(work, classCount, [&](const std::size_t k) {
            const PartnerLists& list = lists[k];
            std::vector<std::uint32_t>& count = partners[k];
            for (std::size_t a = from; a < to; ++a) {
                const double* row = distances.row(a);
                count[a] += list.start[a + 1] - list.start[a];
                for (std::uint32_t p = list.start[a]; p < list.start[a + 1]; ++p) {
                    const std::uint32_t b = list.partner[p];
                    ++count[b];
                    add(distanceSums[k], comparedDistance(limits.rules, row[b - a - 1]));
                }
            }
        });
        // Told only now because the summing reads the rows of the share a second time.
        if (rowsDone) rowsDone(to);
    }
    // Each class's sums.
    ClassSorting& sorting = result.sorting;
    sorting.classes.resize(classCount);
    sorting.pairs = distances.pairs();
    for (const ClassSorting& part : outside) {
        sorting.inNoClass += part.inNoClass;
        sorting.below += part.below;
        sorting.above += part.above;
    }
    runItems(work, classCount, [&](const std::size_t k) {
        PartnerLists& list = lists[k];
        finishClass(sorting.classes[k], limits, k, list.pairs(), total(distanceSums[k]), partners[k]);
        if (n > 0) list.largestDegree = *std::max_element(partners[k].begin(), partners[k].end());
    });
    return result;
}

}  // namespace vardelm
