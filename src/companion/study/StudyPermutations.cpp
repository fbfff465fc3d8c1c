#include "companion/study/StudyPermutations.h"

#include "companion/study/PermutationP.h"

namespace vardelm {

void addPermutationTests(std::vector<StudyRow>& rows, const std::vector<PartnerLists>& classes, const double* values,
                         const std::size_t species, const PermutationSettings& settings) {
    if (settings.permutations == 0 || rows.empty()) return;
    const std::vector<PermutationResult> results =
        randomPermutationPValues(classes, std::span<const double>(values, species), settings.permutations,
                                 settings.seed, rows.front().simulation, rows.front().alternative, settings.checkpoint);
    for (std::size_t c = 0; c < rows.size() && c < results.size(); ++c) {
        if (results[c].tested) rows[c].permutationP = results[c].p;
        rows[c].permutations = settings.permutations;
        rows[c].seed = settings.seed;
    }
}

}  // namespace vardelm
