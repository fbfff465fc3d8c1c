// The files and counts that make up a study, as the command line gives them.
#pragma once

#include <cstddef>
#include <string>

#include "companion/files/LinePieces.h"
#include "companion/files/NumberFile.h"
#include "companion/files/SpeciesValuesFile.h"

namespace vardelm {

struct StudyFiles {
    std::string data;
    std::string distances;
    std::size_t species = 0;
    std::size_t simulations = 0;
    std::string tree;   // distances from a tree instead of `distances`
    std::string names;  // the species of the matrix (or the order of the tree's), one name a line
    SpeciesLayout speciesLayout = SpeciesLayout::fromFile;  // of a table that names the species
    NumberRules numberRules = NumberRules::companion;       // how the plain number files are read

    bool prune = false;      // the tree's tips that the data does not name are dropped
    bool treeMatrix = true;  // with a tree: also form its distance matrix
    ParallelWork work;       // the threads that read the input files
    // A plain distance matrix by the companion's rules: only its pairs
    // a < b are kept (StudyInput::upperDistances).
    bool upperDistancesOnly = false;
};

// True when the files name the species (a tree or a names list is given).
inline bool namesSpecies(const StudyFiles& files) { return !files.tree.empty() || !files.names.empty(); }

}  // namespace vardelm
