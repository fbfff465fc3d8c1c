// The analysis of a study's simulations once its classes are chosen: which
// way each class's cross-product sums are formed (from a tree by node, or
// from the distance matrix's partner lists, several simulations side by
// side), and the rows of a group of simulations. The command line and the R
// package both analyse through it, so the same study gives them the same
// doubles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "companion/study/Alternative.h"
#include "companion/study/BlockedCrossProducts.h"
#include "companion/study/ClassRules.h"
#include "companion/study/DistanceClasses.h"
#include "companion/study/PartnerLists.h"
#include "companion/study/StudyInput.h"
#include "companion/study/StudyPermutations.h"
#include "companion/study/StudyRow.h"
#include "companion/study/TreeClasses.h"
#include "core/ParallelWork.h"

namespace vardelm {

struct StudyAnalysis {
    StudyInput input;
    RuleSet rules = RuleSet::vardelm;
    Alternative alternative = Alternative::twoSided;
    // A tree's classes, sums and permutation sums come from the tree itself,
    // node by node; the classic rules and the proposals work on its matrix.
    bool byNode = false;
    TreeClasses nodeClasses;
    ClassSorting sorting;
    std::vector<PartnerLists> partnerLists;  // of a matrix's classes, which sum their pairs from them
    PermutationSettings permutations;        // its checkpoint is also called before each simulation
};

// Whether the sums, the permutations' too, come from the tree by node: a
// tree given, vardelm's rules and limits given rather than proposed (a
// proposal needs every pair's distance).
bool sumsByNode(bool treeGiven, RuleSet rules, bool limitsGiven);

// Sorts the pairs into the classes of `limits`: from the tree (input.tree and
// input.tipOfSpecies) when byNode, else from `compared`, the distances as the
// rules compare them. Then, for a matrix, the partner lists, which replace
// the pair lists (std::bad_alloc when they do not fit).
// The matrix's rows are sorted on the threads of `work`, and `rowsDone`
// told when rows are no longer read (sortIntoPartnerLists).
void sortStudyClasses(StudyAnalysis& analysis, const PairDistances& compared, const ClassLimits& limits,
                      const ParallelWork& work, const RowsDone& rowsDone = {});
void sortStudyClasses(StudyAnalysis& analysis, const std::vector<double>& compared, const ClassLimits& limits);

// The rows of the simulations at `first` to `first` + `size` - 1 (indices
// into input, size at most kSimulationLanes), one vector of rows per
// simulation, class by class, with their permutation p when asked for, the
// permutations of each simulation shared out over the threads of
// `permutationWork` (which a caller gives when it has fewer simulations than
// threads to share out); the rows do not depend on how.
std::vector<std::vector<StudyRow>> analyseSimulationGroup(const StudyAnalysis& analysis, std::size_t first,
                                                          std::size_t size, const ParallelWork& permutationWork = {});

}  // namespace vardelm
