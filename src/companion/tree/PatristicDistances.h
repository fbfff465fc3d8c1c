// Patristic distances: the sum of the branch lengths on the path between two tips.
#pragma once

#include <cstddef>
#include <vector>

#include "companion/tree/Tree.h"

namespace vardelm {

// Square matrix of the tips' distances, row-major, in the tree's tip order;
// zero diagonal, exactly symmetric.
struct DistanceMatrix {
    std::size_t species = 0;
    std::vector<double> values;
    double at(std::size_t a, std::size_t b) const { return values[a * species + b]; }
};

// Each distance is pairDistance of the two tips' depths and their common
// ancestor's (PairDistance.h), as every other use of the tree finds it.
DistanceMatrix patristicDistances(const Tree& tree);

// The matrix with rows and columns taken in `order` (tip indices).
DistanceMatrix reorderedDistances(const DistanceMatrix& matrix, const std::vector<std::size_t>& order);

}  // namespace vardelm
