#include "companion/study/StudyAnalysis.h"

#include <algorithm>

#include "companion/study/Deviations.h"
#include "companion/study/TreePermutations.h"

namespace vardelm {

bool sumsByNode(const bool treeGiven, const RuleSet rules, const bool limitsGiven) {
    return treeGiven && rules == RuleSet::vardelm && limitsGiven;
}

void sortStudyClasses(StudyAnalysis& analysis, const PairDistances& compared, const ClassLimits& limits,
                      const ParallelWork& work, const RowsDone& rowsDone) {
    const StudyInput& input = analysis.input;
    if (analysis.byNode) {
        analysis.nodeClasses = treeClasses(input.tree, input.tipOfSpecies, limits, work);
        analysis.sorting = analysis.nodeClasses.sorting;  // the classes without pairs: small, and kept by both
        return;
    }
    ClassPartners partners = sortIntoPartnerLists(compared, limits, work, rowsDone);
    analysis.sorting = std::move(partners.sorting);
    analysis.partnerLists = std::move(partners.lists);
}

void sortStudyClasses(StudyAnalysis& analysis, const std::vector<double>& compared, const ClassLimits& limits) {
    sortStudyClasses(analysis, squareDistances(compared, analysis.input.species), limits, {});
}

namespace {

// The work memory of one thread summing a tree's simulations by node is
// about 40 bytes a tip for every simulation summed side by side (its
// deviations, prefix sums and Fenwick nodes); as many side by side as fit
// in this, at least one.
constexpr std::size_t kNodeWorkBytes = std::size_t{48} << 20;

std::size_t nodeLanes(const std::size_t tips) {
    return std::clamp<std::size_t>(kNodeWorkBytes / (40 * std::max<std::size_t>(tips, 1)), 1, kTreeSimulationLanes);
}

}  // namespace

std::vector<std::vector<StudyRow>> analyseSimulationGroup(const StudyAnalysis& analysis, const std::size_t first,
                                                          const std::size_t size, const ParallelWork& permutationWork) {
    const StudyInput& input = analysis.input;
    const std::vector<DistanceClass>& classes = analysis.sorting.classes;
    std::vector<std::vector<StudyRow>> rows(size);
    TreeSumsWork& work = threadTreeSumsWork();
    const std::size_t walkLanes = analysis.byNode ? nodeLanes(input.species) : 1;
    const auto rowsOf = [&](const std::size_t j, const Deviations& deviations, const std::vector<double>& sums) {
        if (analysis.permutations.checkpoint) analysis.permutations.checkpoint();
        const std::size_t index = first + j;
        rows[j] = simulationRows(input, classes, analysis.rules, index, deviations, sums, analysis.alternative);
        if (analysis.byNode)
            addPermutationTests(rows[j], analysis.nodeClasses, simulationValues(input, index), input.species,
                                analysis.permutations, walkLanes, work, permutationWork);
        else
            addPermutationTests(rows[j], analysis.partnerLists, simulationValues(input, index), input.species,
                                analysis.permutations, permutationWork);
    };
    if (analysis.byNode) {
        // The deviations are kept only while their lanes are summed, in
        // memory the thread keeps for the next ones.
        // A shorter last walk leaves the others' memory kept too.
        thread_local std::vector<Deviations> deviations;
        if (deviations.size() < walkLanes) deviations.resize(walkLanes);
        for (std::size_t j = 0; j < size; j += walkLanes) {
            const std::size_t lanes = std::min(walkLanes, size - j);
            for (std::size_t k = 0; k < lanes; ++k)
                fillDeviations(deviations[k], simulationValues(input, first + j + k), input.species);
            const std::vector<std::vector<double>> sums =
                treeCrossProductSums(analysis.nodeClasses, deviations.data(), lanes, work);
            for (std::size_t k = 0; k < lanes; ++k) rowsOf(j + k, deviations[k], sums[k]);
        }
        return rows;
    }
    std::vector<Deviations> deviations(size);
    for (std::size_t j = 0; j < size; ++j)
        deviations[j] = deviationsOf(simulationValues(input, first + j), input.species);
    std::vector<std::vector<double>> sums(size, std::vector<double>(classes.size()));
    const std::vector<double> lanes = deviationLanes(deviations, input.species);
    double laneSums[kSimulationLanes];
    for (std::size_t c = 0; c < classes.size(); ++c) {
        blockedCrossProductSums(analysis.partnerLists[c], lanes.data(), laneSums);
        for (std::size_t j = 0; j < size; ++j) sums[j][c] = laneSums[j];
    }
    for (std::size_t j = 0; j < size; ++j) rowsOf(j, deviations[j], sums[j]);
    return rows;
}

}  // namespace vardelm
