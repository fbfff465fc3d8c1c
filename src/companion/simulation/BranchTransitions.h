// The exact distribution of a trait over each branch of a tree under a
// model: given the value at the parent, the value at the node is normal,
//     x = scale * parent + shift + spread * z,  z standard normal,
// so that one walk from the root draws a whole simulation.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "companion/simulation/TraitModel.h"
#include "companion/tree/Tree.h"

namespace vardelm {

// A tree or a model that cannot be simulated; the message says which branch
// or parameter and why.
struct TransitionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct BranchTransitions {
    std::vector<std::size_t> parent;  // the tree's, nodes in preorder
    // Per node; the root has no parent: its value is shift + spread * z.
    std::vector<double> scale;
    std::vector<double> shift;
    std::vector<double> spread;
    bool additive = false;  // every scale 1 and every shift 0 below the root
};

// Why the tree's branch lengths cannot be used (a negative, infinite or
// missing length, naming the branch); empty when they can.
std::string branchLengthProblem(const Tree& tree);

// The distance of every node from the root.
std::vector<double> nodeDepths(const Tree& tree, const std::vector<double>& lengths);

// The branch lengths of Pagel's transformations (the tree's own for the
// other models): lambda multiplies the inner branches by lambda and gives
// each tip branch lambda * length + (1 - lambda) * the tip's depth, so tips
// keep their depths; kappa raises every length to the power kappa (0^0 = 1);
// delta moves every node from depth t to depth t^delta.
std::vector<double> transformedLengths(const Tree& tree, const TraitModel& model);

// The transitions of `model` over the branches of `tree`, whose lengths are
// usable. Brownian motion: spread^2 = sigma2 * length. Ornstein-Uhlenbeck:
// scale e^(-alpha t), shift theta (1 - e^(-alpha t)), spread^2
// sigma2 (1 - e^(-2 alpha t)) / (2 alpha) (alpha 0: Brownian motion). Early
// burst over a branch from depth t1 to t2: spread^2 sigma2 (e^(a t2) -
// e^(a t1)) / a (a 0: Brownian motion). White noise: scale 0, shift the
// mean, spread^2 sigma2 at every node. Refuses a model whose variances
// overflow on this tree.
BranchTransitions branchTransitions(const Tree& tree, const TraitModel& model);

}  // namespace vardelm
