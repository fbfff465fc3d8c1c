/*
 * Computes the table rows of one simulation, one per distance class. analyseSimulation works out
 * the deviations and the cross-product sum of each class and hands them to simulationRows, which
 * fills the rows; a caller that already has these sums can start at simulationRows.
 */
#include "companion/study/StudyRow.h"

namespace vardelm {

std::vector<StudyRow> analyseSimulation(const StudyInput& input, const std::vector<DistanceClass>& classes,
                                        const RuleSet rules, const std::size_t index, const Alternative alternative) {
    const Deviations deviations = deviationsOf(simulationValues(input, index), input.species);
    std::vector<double> crossProducts(classes.size());
    for (std::size_t c = 0; c < classes.size(); ++c) crossProducts[c] = crossProductSum(classes[c], deviations);
    return simulationRows(input, classes, rules, index, deviations, crossProducts, alternative);
}

std::vector<StudyRow> simulationRows(const StudyInput& input, const std::vector<DistanceClass>& classes,
                                     const RuleSet rules, const std::size_t index, const Deviations& deviations,
                                     const std::vector<double>& crossProducts, const Alternative alternative) {
    std::vector<StudyRow> rows(classes.size());
    // crossProducts must hold one sum per class, in the order of classes. The permutation fields
    // keep their defaults here.
    for (std::size_t c = 0; c < classes.size(); ++c) {
        StudyRow& row = rows[c];
        // index counts from 0 within this input: with firstSimulation 101, index 2 becomes
        // simulation 103.
        row.simulation = input.firstSimulation + index;
        row.classNumber = c + 1;
        row.lower = classes[c].lower;
        row.upper = classes[c].upper;
        row.pairs = classes[c].pairs;
        if (row.pairs > 0) row.meanDistance = classes[c].meanDistance;
        row.rules = rules;
        row.moran = moranFromSums(classes[c], deviations, crossProducts[c], alternative);
        row.alternative = alternative;
        row.species = input.species;
    }
    return rows;
}

}  // namespace vardelm
