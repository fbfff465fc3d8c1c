/*
 * Builds the partner lists of all classes in one pass over the pair walk, appending each pair to
 * its class and counting it for both of its species.
 */
#include "study/ClassPairs.h"

#include <algorithm>

namespace vardelm {

std::vector<ClassPairs> classPairsFrom(const std::size_t species, const std::size_t classes,
                                       std::span<const int> classOfPair) {
    std::vector<ClassPairs> result(classes);
    std::vector<std::vector<std::size_t>> degree(classes, std::vector<std::size_t>(species, 0));
    for (ClassPairs& c : result) {
        c.species = species;
        c.start.assign(species + 1, 0);
    }
    std::size_t pair = 0;
    for (std::size_t a = 0; a < species; ++a) {
        // Set for every class before the partners of `a` are added, so a species without partners
        // in a class gets an empty range there.
        for (ClassPairs& c : result) c.start[a] = static_cast<std::uint32_t>(c.partner.size());
        for (std::size_t b = a + 1; b < species; ++b, ++pair) {
            const int c = classOfPair[pair];
            // The loop header still advances `pair`, which keeps it in step with the walk.
            if (c == kNoClass) continue;
            const auto k = static_cast<std::size_t>(c);
            result[k].partner.push_back(static_cast<std::uint32_t>(b));
            ++degree[k][a];
            ++degree[k][b];
        }
    }
    for (std::size_t k = 0; k < classes; ++k) {
        result[k].start[species] = static_cast<std::uint32_t>(result[k].partner.size());
        if (species > 0) result[k].largestDegree = *std::max_element(degree[k].begin(), degree[k].end());
    }
    return result;
}

}  // namespace vardelm
