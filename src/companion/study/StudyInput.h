// What one analysis of a simulation study works on: the species, their
// distance matrix (or the tree that gives it) and the simulated values, all as the doubles read from the
// files. Simulations are numbered as in the whole study, so a part of a study
// (a shard) keeps the numbers it has there.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "companion/study/DistanceClasses.h"
#include "companion/study/UninitialisedAllocator.h"
#include "companion/tree/Tree.h"

namespace vardelm {

// Values sized without being written, so that a reader fills them once,
// side by side, without first clearing them on one thread.
using SimulatedValues = std::vector<double, UninitialisedAllocator<double>>;

struct StudyInput {
    std::size_t species = 0;          // N
    std::vector<std::string> names;   // one per species when known, else empty
    std::vector<double> distances;    // N by N, row by row; only a < b is used; empty when only `tree` holds them
    std::vector<double> upperDistances;  // in place of `distances`: the pairs a < b alone, row by row
    Tree tree;                        // the tree the distances come from, when they do
    std::vector<std::size_t> tipOfSpecies;  // with a tree: the tip of each species
    std::size_t simulations = 0;      // how many simulations `values` holds
    std::size_t firstSimulation = 1;  // the study's number of the first of them
    SimulatedValues values;           // simulations by N, simulation by simulation
    std::size_t droppedTips = 0;      // tips of the tree left out, as the data does not name them
};

// The distances of the pairs a < b, from whichever of the two holds them.
inline PairDistances pairDistancesOf(const StudyInput& input) {
    return input.distances.empty() && !input.upperDistances.empty()
               ? upperDistances(input.upperDistances, input.species)
               : squareDistances(input.distances, input.species);
}

// The N values of the simulation at `index` (0 for the first one held).
inline const double* simulationValues(const StudyInput& input, std::size_t index) {
    return input.values.data() + index * input.species;
}

}  // namespace vardelm
