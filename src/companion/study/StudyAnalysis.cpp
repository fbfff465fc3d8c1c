#include "companion/study/StudyAnalysis.h"

#include "companion/study/Deviations.h"

namespace vardelm {

bool sumsByNode(const bool treeGiven, const RuleSet rules, const bool limitsGiven, const std::uint64_t permutations) {
    return treeGiven && rules == RuleSet::vardelm && limitsGiven && permutations == 0;
}

void sortStudyClasses(StudyAnalysis& analysis, const PairDistances& compared, const ClassLimits& limits,
                      const ParallelWork& work) {
    const StudyInput& input = analysis.input;
    if (analysis.byNode) {
        analysis.nodeClasses = treeClasses(input.tree, input.tipOfSpecies, limits);
        analysis.sorting = std::move(analysis.nodeClasses.sorting);
        return;
    }
    ClassPartners partners = sortIntoPartnerLists(compared, limits, work);
    analysis.sorting = std::move(partners.sorting);
    analysis.partnerLists = std::move(partners.lists);
}

void sortStudyClasses(StudyAnalysis& analysis, const std::vector<double>& compared, const ClassLimits& limits) {
    sortStudyClasses(analysis, squareDistances(compared, analysis.input.species), limits, {});
}

std::vector<std::vector<StudyRow>> analyseSimulationGroup(const StudyAnalysis& analysis, const std::size_t first,
                                                          const std::size_t size) {
    const StudyInput& input = analysis.input;
    const std::vector<DistanceClass>& classes = analysis.sorting.classes;
    std::vector<Deviations> deviations(size);
    for (std::size_t j = 0; j < size; ++j)
        deviations[j] = deviationsOf(simulationValues(input, first + j), input.species);
    std::vector<std::vector<double>> sums(size, std::vector<double>(classes.size()));
    if (analysis.byNode) {
        thread_local TreeSumsWork work;
        for (std::size_t j = 0; j < size; ++j)
            sums[j] = treeCrossProductSums(analysis.nodeClasses, deviations[j], work);
    } else {
        const std::vector<double> lanes = deviationLanes(deviations, input.species);
        double laneSums[kSimulationLanes];
        for (std::size_t c = 0; c < classes.size(); ++c) {
            blockedCrossProductSums(analysis.partnerLists[c], lanes.data(), laneSums);
            for (std::size_t j = 0; j < size; ++j) sums[j][c] = laneSums[j];
        }
    }
    std::vector<std::vector<StudyRow>> rows(size);
    for (std::size_t j = 0; j < size; ++j) {
        if (analysis.permutations.checkpoint) analysis.permutations.checkpoint();
        const std::size_t index = first + j;
        rows[j] = simulationRows(input, classes, analysis.rules, index, deviations[j], sums[j], analysis.alternative);
        addPermutationTests(rows[j], analysis.partnerLists, simulationValues(input, index), input.species,
                            analysis.permutations);
    }
    return rows;
}

}  // namespace vardelm
