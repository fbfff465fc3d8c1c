#include "companion/study/ParallelSort.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/BucketPlaces.h"

namespace vardelm {

namespace {

// Sorts rising, then puts -0 before 0 among the zeros (a comparison that
// told them apart would slow the sort of values with many ties).
void sortRange(double* const first, double* const last) {
    std::sort(first, last);
    const auto [zeros, end] = std::equal_range(first, last, 0.0);
    const auto negative =
        static_cast<std::size_t>(std::count_if(zeros, end, [](const double x) { return std::signbit(x); }));
    std::fill(zeros, zeros + negative, -0.0);
    std::fill(zeros + negative, end, 0.0);
}

// Below this many values one thread sorts them.
constexpr std::size_t kSortedAlone = std::size_t{1} << 16;

// Values drawn for each range, to place the cuts.
constexpr std::size_t kSamplePerRange = 32;

}  // namespace

std::vector<double> sortedInParallel(const std::vector<std::span<const double>>& spans, const ParallelWork& work) {
    std::size_t n = 0;
    for (const std::span<const double> span : spans) n += span.size();
    if (!work.parallel() || n < kSortedAlone) {
        std::vector<double> values;
        values.reserve(n);
        for (const std::span<const double> span : spans) values.insert(values.end(), span.begin(), span.end());
        sortRange(values.data(), values.data() + values.size());
        return values;
    }
    // Blocks of consecutive spans holding about as many values each.
    const std::size_t ranges = 4 * std::size_t{work.threads};
    std::vector<std::size_t> firstSpan{0};
    std::size_t seen = 0;
    for (std::size_t s = 0; s < spans.size(); ++s) {
        if (s > firstSpan.back() && seen * ranges >= n * firstSpan.size()) firstSpan.push_back(s);
        seen += spans[s].size();
    }
    firstSpan.push_back(spans.size());
    const std::size_t blocks = firstSpan.size() - 1;
    // The cuts from values spread evenly over all.
    std::vector<double> sample;
    const std::size_t drawn = ranges * kSamplePerRange;
    std::size_t span = 0, start = 0;
    for (std::size_t i = 0; i < drawn; ++i) {
        const std::size_t k = i * (n / drawn);
        while (k >= start + spans[span].size()) start += spans[span++].size();
        sample.push_back(spans[span][k - start]);
    }
    std::sort(sample.begin(), sample.end());
    std::vector<double> cuts;
    for (std::size_t j = 1; j < ranges; ++j) cuts.push_back(sample[j * kSamplePerRange]);
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // Bucket 2i holds the values between cut i - 1 and cut i, bucket 2i + 1
    // those equal to cut i, which need no sorting but for 0 and -0.
    const std::size_t buckets = 2 * cuts.size() + 1;
    const auto bucketOf = [&](const double x) {
        const std::size_t i = static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), x) - cuts.begin());
        return i < cuts.size() && !(x < cuts[i]) ? 2 * i + 1 : 2 * i;
    };
    std::vector<std::size_t> counts(blocks * buckets, 0);  // block by block
    runItems(work, blocks, [&](const std::size_t b) {
        std::size_t* count = counts.data() + b * buckets;
        for (std::size_t s = firstSpan[b]; s < firstSpan[b + 1]; ++s)
            for (const double x : spans[s]) ++count[bucketOf(x)];
    });
    // Where each block's values of each bucket go: bucket after bucket.
    const std::vector<std::size_t> bucketStart = placeByBucket(counts, blocks, buckets);
    std::vector<double> values(n);
    runItems(work, blocks, [&](const std::size_t b) {
        std::size_t* next = counts.data() + b * buckets;
        for (std::size_t s = firstSpan[b]; s < firstSpan[b + 1]; ++s)
            for (const double x : spans[s]) values[next[bucketOf(x)]++] = x;
    });
    runItems(work, buckets, [&](const std::size_t bucket) {
        if (bucket % 2 == 1 && cuts[bucket / 2] != 0) return;
        sortRange(values.data() + bucketStart[bucket], values.data() + bucketStart[bucket + 1]);
    });
    return values;
}

}  // namespace vardelm
