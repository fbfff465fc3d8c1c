/*
 * Turns a tree and a trait model into one step for each node: a factor on the parent's value, a
 * constant added to it and the standard deviation of the noise. branchTransitions first has
 * transformedLengths stretch the branches where the model asks for it, then derives variances from
 * those lengths and takes their roots at the end. Node 0 is the root, and parents must stand
 * before their children. branchLengthProblem is a separate check of the tree that
 * branchTransitions does not call.
 */
#include "companion/simulation/BranchTransitions.h"

#include <charconv>
#include <cmath>

namespace vardelm {

namespace {

// to_chars writes the shortest digits that read back as the same double, at most 24 characters,
// and no terminating NUL, hence the end pointer.
std::string shortNumber(const double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::vector<bool> tipFlags(const Tree& tree) {
    std::vector<bool> isTip(tree.parent.size(), false);
    for (const std::size_t node : tree.tipNode) isTip[node] = true;
    return isTip;
}

// Searches the tips one by one, which is only paid for once a message is needed.
std::string branchName(const Tree& tree, const std::size_t node) {
    for (std::size_t tip = 0; tip < tree.tipNode.size(); ++tip)
        if (tree.tipNode[tip] == node) return "the branch above tip '" + tree.tipNames[tip] + "'";
    return "the branch above inner node " + std::to_string(node + 1) + " (counted from the root, parents first)";
}

// The variance sigma2 (e^(a t2) - e^(a t1)) / a of an early burst over a
// branch of `length` from depth t1, written so that it keeps its precision
// for short branches and for a near 0.
double earlyBurstVariance(const double sigma2, const double a, const double t1, const double length) {
    // The quotient below would be 0/0 here; its limit is the length.
    if (a == 0) return sigma2 * length;
    return sigma2 * std::exp(a * t1) * (std::expm1(a * length) / a);
}

}  // namespace

// An empty result means no problem. The root's own length is not looked at, and a length of zero
// passes.
std::string branchLengthProblem(const Tree& tree) {
    if (tree.parent.empty() || tree.tipNode.empty()) return "the tree has no tips";
    for (std::size_t node = 1; node < tree.parent.size(); ++node) {
        const double length = tree.branchLength[node];
        if (!std::isfinite(length)) return branchName(tree, node) + " has length " + shortNumber(length);
        if (length < 0)
            return branchName(tree, node) + " has the negative length " + shortNumber(length);
    }
    return "";
}

// One pass is enough because each parent's depth is final before its children read it.
std::vector<double> nodeDepths(const Tree& tree, const std::vector<double>& lengths) {
    std::vector<double> depth(tree.parent.size(), 0.0);
    for (std::size_t node = 1; node < tree.parent.size(); ++node) depth[node] = depth[tree.parent[node]] + lengths[node];
    return depth;
}

std::vector<double> transformedLengths(const Tree& tree, const TraitModel& model) {
    std::vector<double> lengths = tree.branchLength;
    if (!lengths.empty()) lengths[0] = 0;
    switch (model.kind) {
        case TraitModelKind::Lambda: {
            const std::vector<double> depth = nodeDepths(tree, lengths);
            const std::vector<bool> isTip = tipFlags(tree);
            // Tips get back what the shortened inner branches lost, so their depths stay. With
            // lambda 0.5, a tip of length 2 at depth 5 gets 1 + 2.5 = 3.5, and its parent moves
            // from depth 3 to 1.5: again 5.
            for (std::size_t node = 1; node < lengths.size(); ++node)
                lengths[node] = isTip[node] ? model.lambda * lengths[node] + (1 - model.lambda) * depth[node]
                                            : model.lambda * lengths[node];
            break;
        }
        case TraitModelKind::Kappa:
            // With kappa 0 every branch gets length 1, even one of length zero, as pow(0, 0) is 1.
            for (std::size_t node = 1; node < lengths.size(); ++node)
                lengths[node] = std::pow(lengths[node], model.kappa);
            break;
        case TraitModelKind::Delta: {
            const std::vector<double> depth = nodeDepths(tree, lengths);
            // The depths were taken before any length is overwritten. With delta 2, a branch from
            // depth 1 to 3 gets 9 - 1 = 8.
            for (std::size_t node = 1; node < lengths.size(); ++node)
                lengths[node] = std::pow(depth[node], model.delta) - std::pow(depth[tree.parent[node]], model.delta);
            break;
        }
        default: break;
    }
    return lengths;
}

BranchTransitions branchTransitions(const Tree& tree, const TraitModel& model) {
    const std::size_t nodes = tree.parent.size();
    BranchTransitions steps;
    steps.parent = tree.parent;
    steps.scale.assign(nodes, 1.0);
    steps.shift.assign(nodes, 0.0);
    steps.spread.assign(nodes, 0.0);
    steps.additive = true;
    const std::vector<double> lengths = transformedLengths(tree, model);
    std::vector<double> variance(nodes, 0.0);
    const double sigma2 = model.sigma2;
    switch (model.kind) {
        case TraitModelKind::Brownian:
        case TraitModelKind::Lambda:
        case TraitModelKind::Kappa:
        case TraitModelKind::Delta:
            for (std::size_t node = 1; node < nodes; ++node) variance[node] = sigma2 * lengths[node];
            steps.shift[0] = model.root;
            break;
        case TraitModelKind::EarlyBurst: {
            const std::vector<double> depth = nodeDepths(tree, lengths);
            for (std::size_t node = 1; node < nodes; ++node)
                variance[node] = earlyBurstVariance(sigma2, model.rateChange, depth[tree.parent[node]], lengths[node]);
            steps.shift[0] = model.root;
            break;
        }
        case TraitModelKind::OrnsteinUhlenbeck: {
            const double alpha = model.alpha;
            // With alpha 0 nothing pulls towards theta: the scale stays 1, and the formulas below,
            // which divide by alpha, are bypassed.
            steps.additive = alpha == 0;
            for (std::size_t node = 1; node < nodes; ++node) {
                const double t = lengths[node];
                if (alpha == 0) {
                    variance[node] = sigma2 * t;
                    continue;
                }
                const double pulled = -std::expm1(-alpha * t);  // 1 - e^(-alpha t)
                steps.scale[node] = 1 - pulled;
                steps.shift[node] = model.theta * pulled;
                // With alpha 0.5 and t = 2, the scale is e^-1, about 0.368, and the variance about
                // 0.865 sigma2.
                variance[node] = sigma2 * (-std::expm1(-2 * alpha * t) / (2 * alpha));
            }
            if (model.stationaryRoot) {
                steps.shift[0] = model.theta;
                // The limit of the branch variance for long times. With alpha 0 it is not finite,
                // so the check below throws for the root.
                variance[0] = sigma2 / (2 * alpha);
            } else {
                steps.shift[0] = model.root;
            }
            break;
        }
        case TraitModelKind::WhiteNoise:
            steps.additive = false;
            // Starts at the root, unlike the other loops: a scale of 0 makes each node independent
            // of its parent.
            for (std::size_t node = 0; node < nodes; ++node) {
                steps.scale[node] = 0;
                steps.shift[node] = model.root;
                variance[node] = sigma2;
            }
            break;
    }
    // The root has no parent, so its value comes from shift and spread alone, whatever the model.
    steps.scale[0] = 0;
    for (std::size_t node = 0; node < nodes; ++node) {
        if (!std::isfinite(variance[node]) || !std::isfinite(steps.shift[node]))
            throw TransitionError((node == 0 ? std::string("the root") : branchName(tree, node)) +
                                  ": the variance of the model overflows there");
        steps.spread[node] = std::sqrt(variance[node]);
    }
    return steps;
}

}  // namespace vardelm
