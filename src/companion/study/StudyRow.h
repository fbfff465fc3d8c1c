// One result of a study: one simulation and one distance class, as a row of
// the long-format results table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "companion/study/ClassMoran.h"
#include "companion/study/DistanceClasses.h"
#include "companion/study/StudyInput.h"

namespace vardelm {

struct StudyRow {
    std::size_t simulation = 0;   // numbered as in the whole study, from 1
    std::size_t classNumber = 0;  // from 1
    double lower = 0;
    double upper = 0;
    std::size_t pairs = 0;
    std::optional<double> meanDistance;  // of the class's pairs; none without pairs
    MoranResult moran;
    std::optional<double> permutationP;               // permutation p-value, when permutations were run
    Alternative alternative = Alternative::twoSided;  // of both p-values
    RuleSet rules = RuleSet::vardelm;                 // by which the pairs were sorted into classes
    std::size_t species = 0;                          // N of the study; 0 when a table does not say
    std::uint64_t permutations = 0;                   // K of the permutation p-values; 0 without them
    std::uint64_t seed = 0;                           // of the permutations, when there are any
};

// The rows of the simulation at `index` of `input`, one per class in order.
std::vector<StudyRow> analyseSimulation(const StudyInput& input, const std::vector<DistanceClass>& classes,
                                        RuleSet rules, std::size_t index, Alternative alternative);

// The same from the deviations of that simulation and the cross-product sum
// of each class.
std::vector<StudyRow> simulationRows(const StudyInput& input, const std::vector<DistanceClass>& classes, RuleSet rules,
                                     std::size_t index, const Deviations& deviations,
                                     const std::vector<double>& crossProducts, Alternative alternative);


}  // namespace vardelm
