#include "companion/study/PartnerLists.h"

#include <algorithm>

namespace vardelm {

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
    std::vector<std::uint32_t> next(result.start.begin(), result.start.end() - 1);
    for (const SpeciesPair& pair : pairs) result.partner[next[pair.a]++] = pair.b;
    for (std::size_t a = 0; a < species; ++a)
        std::sort(result.partner.begin() + result.start[a], result.partner.begin() + result.start[a + 1]);
    if (species > 0) result.largestDegree = *std::max_element(degree.begin(), degree.end());
    return result;
}

std::vector<PartnerLists> partnerListsOf(const std::size_t species, const std::vector<DistanceClass>& classes) {
    std::vector<PartnerLists> result;
    result.reserve(classes.size());
    for (const DistanceClass& c : classes) result.push_back(partnerListsOf(species, c.pairList));
    return result;
}

}  // namespace vardelm
