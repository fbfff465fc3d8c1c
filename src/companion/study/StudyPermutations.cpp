/*
 * Fills the permutation columns of one simulation's rows, through two overloads that take their
 * p-values from partner lists or from a tree and share setPermutationColumns. Both read the
 * simulation's number and the alternative from the first row, so the rows must belong to one
 * simulation, in the order of the classes.
 */
#include "companion/study/StudyPermutations.h"

#include "companion/study/PermutationP.h"
#include "companion/study/TreePermutations.h"

namespace vardelm {

namespace {

void setPermutationColumns(std::vector<StudyRow>& rows, const std::vector<PermutationResult>& results,
                           const PermutationSettings& settings) {
    for (std::size_t c = 0; c < rows.size() && c < results.size(); ++c) {
        // A class that was not tested gets no p-value here, yet still records the count and the
        // seed.
        if (results[c].tested) rows[c].permutationP = results[c].p;
        rows[c].permutations = settings.permutations;
        rows[c].seed = settings.seed;
    }
}

}  // namespace

void addPermutationTests(std::vector<StudyRow>& rows, const std::vector<PartnerLists>& classes, const double* values,
                         const std::size_t species, const PermutationSettings& settings, const ParallelWork& parallel) {
    // Also keeps rows.front() below from being called on an empty vector. With 0 permutations the
    // rows stay as they were.
    if (settings.permutations == 0 || rows.empty()) return;
    setPermutationColumns(rows,
                          randomPermutationPValues(classes, std::span<const double>(values, species),
                                                   settings.permutations, settings.seed, rows.front().simulation,
                                                   rows.front().alternative, settings.checkpoint, parallel),
                          settings);
}

void addPermutationTests(std::vector<StudyRow>& rows, const TreeClasses& classes, const double* values,
                         const std::size_t species, const PermutationSettings& settings, const std::size_t lanes,
                         TreeSumsWork& work, const ParallelWork& parallel) {
    if (settings.permutations == 0 || rows.empty()) return;
    // The span covers `species` doubles from `values`, so at least that many must be there.
    setPermutationColumns(rows,
                          treePermutationPValues(classes, std::span<const double>(values, species),
                                                 settings.permutations, settings.seed, rows.front().simulation,
                                                 rows.front().alternative, lanes, work, settings.checkpoint, parallel),
                          settings);
}

}  // namespace vardelm
