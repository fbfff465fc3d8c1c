// The permutation p-value column of a study's rows: each simulation tested
// with its own permutations, drawn from the study's seed and the
// simulation's number, the same permutations for all of its classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "companion/study/PartnerLists.h"
#include "companion/study/PermutationP.h"
#include "companion/study/StudyRow.h"
#include "companion/study/TreeClasses.h"
#include "core/ParallelWork.h"

namespace vardelm {

struct PermutationSettings {
    std::uint64_t permutations = 0;  // K; none when 0
    std::uint64_t seed = 1;
    PermutationCheckpoint checkpoint;  // none when empty
};

// Sets the permutation p of every row of one simulation (rows in class order,
// `values` its N values) for the rows' alternative; left empty where I does
// not exist. The permutations are shared out over the threads of `parallel`;
// the results do not depend on how.
void addPermutationTests(std::vector<StudyRow>& rows, const std::vector<PartnerLists>& classes, const double* values,
                         std::size_t species, const PermutationSettings& settings, const ParallelWork& parallel = {});

// The same with the classes of a tree, summed by node `lanes` permutations
// side by side in `work`.
void addPermutationTests(std::vector<StudyRow>& rows, const TreeClasses& classes, const double* values,
                         std::size_t species, const PermutationSettings& settings, std::size_t lanes,
                         TreeSumsWork& work, const ParallelWork& parallel = {});

}  // namespace vardelm
