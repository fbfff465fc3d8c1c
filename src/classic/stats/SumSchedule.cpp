/*
 * Lays out the pair codes of many classes so that eight sums can run side by side, then forms
 * those sums for a given set of deviations. scheduleSums interleaves the codes step by step, one
 * per lane, and addScheduled reads them back in exactly that order, so the two must agree on the
 * layout. A schedule holds only codes, so one can serve several sets of deviations.
 */
#include "classic/stats/SumSchedule.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vardelm {

SumSchedule scheduleSums(const std::vector<const std::vector<std::uint16_t>*>& classCells) {
    const std::uint16_t padding = 0;
    std::vector<int> order;
    for (std::size_t c = 0; c < classCells.size(); ++c)
        if (classCells[c] != nullptr) order.push_back(static_cast<int>(c));
    const auto size = [&classCells](const int c) { return classCells[static_cast<std::size_t>(c)]->size(); };
    // Largest first puts classes of similar size in one group, which keeps the padding small;
    // classes of equal size stay in class order.
    std::stable_sort(order.begin(), order.end(), [&size](const int a, const int b) { return size(a) > size(b); });
    while (order.size() % kSumLanes != 0) order.push_back(-1);

    SumSchedule schedule;
    schedule.lanes = order;
    for (std::size_t first = 0; first < order.size(); first += kSumLanes) {
        // The first lane holds the group's largest class, so its size is the step count for all
        // eight lanes.
        const std::size_t steps = order[first] < 0 ? 0 : size(order[first]);
        schedule.steps.push_back(steps);
        for (std::size_t j = 0; j < steps; ++j)
            for (std::size_t m = first; m < first + kSumLanes; ++m) {
                const std::vector<std::uint16_t>* const lane =
                    order[m] < 0 ? nullptr : classCells[static_cast<std::size_t>(order[m])];
                schedule.cells.push_back(lane != nullptr && j < lane->size() ? (*lane)[j] : padding);
            }
        // Padding is not counted: a group with classes of 5 and 3 pairs has 5 steps and 40 cells,
        // but 8 additions.
        for (std::size_t m = first; m < first + kSumLanes; ++m)
            if (order[m] >= 0) schedule.additions += size(order[m]);
    }
    return schedule;
}

void addScheduled(const SumSchedule& schedule, const Real* const z, Real* const sums) {
    const std::uint16_t* k = schedule.cells.data();
    const int* lane = schedule.lanes.data();
    // The product of the pair whose code is at bit `shift` of a word.
    const auto product = [z](const std::uint64_t word, const int shift) {
        // The high byte of a code is the first species: 0x0203 gives z[2] * z[3].
        return z[(word >> (shift + 8)) & 0xFF] * z[(word >> shift) & 0xFF];
    };
    for (const std::size_t steps : schedule.steps) {
        Real s0 = 0.0f;
        Real s1 = 0.0f;
        Real s2 = 0.0f;
        Real s3 = 0.0f;
        Real s4 = 0.0f;
        Real s5 = 0.0f;
        Real s6 = 0.0f;
        Real s7 = 0.0f;
        // Four codes from each 64-bit load where the byte order allows.
        if constexpr (std::endian::native == std::endian::little) {
            // Little-endian loads put k[0] in the lowest 16 bits, so shifts 0, 16, 32 and 48 pick
            // lanes 0 to 3 from the first word and 4 to 7 from the second.
            for (std::size_t j = 0; j < steps; ++j, k += kSumLanes) {
                std::uint64_t low = 0;
                std::uint64_t high = 0;
                std::memcpy(&low, k, sizeof low);
                std::memcpy(&high, k + 4, sizeof high);
                s0 = s0 + product(low, 0);
                s1 = s1 + product(low, 16);
                s2 = s2 + product(low, 32);
                s3 = s3 + product(low, 48);
                s4 = s4 + product(high, 0);
                s5 = s5 + product(high, 16);
                s6 = s6 + product(high, 32);
                s7 = s7 + product(high, 48);
            }
        } else {
            for (std::size_t j = 0; j < steps; ++j, k += kSumLanes) {
                s0 = s0 + productOf(z, k[0]);
                s1 = s1 + productOf(z, k[1]);
                s2 = s2 + productOf(z, k[2]);
                s3 = s3 + productOf(z, k[3]);
                s4 = s4 + productOf(z, k[4]);
                s5 = s5 + productOf(z, k[5]);
                s6 = s6 + productOf(z, k[6]);
                s7 = s7 + productOf(z, k[7]);
            }
        }
        const Real group[kSumLanes] = {s0, s1, s2, s3, s4, s5, s6, s7};
        // Empty lanes are dropped here, and a class left out of the schedule keeps whatever its
        // entry in sums held.
        for (int m = 0; m < kSumLanes; ++m)
            if (lane[m] >= 0) sums[lane[m]] = group[m];
        lane += kSumLanes;
    }
}

}  // namespace vardelm
