// The branch lengths of Pagel's transformations on a hand-worked tree, and
// the transitions of each model against the laws they must obey: two
// branches in a row are one branch of their summed length (the models are
// Markov processes), and the stationary distribution of Ornstein-Uhlenbeck
// stays stationary over any branch.
#include <gtest/gtest.h>

#include <cmath>

#include "companion/simulation/BranchTransitions.h"
#include "companion/simulation/NormalDeviates.h"

namespace {

using namespace vardelm;

// ((A:1,B:2):1,C:3): the root, the inner node, A, B, C in preorder.
Tree smallTree() {
    Tree tree;
    tree.parent = {kNoParent, 0, 1, 1, 0};
    tree.branchLength = {0, 1, 1, 2, 3};
    tree.tipNode = {2, 3, 4};
    tree.tipNames = {"A", "B", "C"};
    return tree;
}

TEST(PagelTransformations, HandWorkedLengths) {
    struct Case {
        TraitModelKind kind;
        double parameter;
        std::vector<double> lengths;  // below the root
    };
    const std::vector<Case> cases = {
        // The inner branch halved; each tip branch lengthened to keep its tip's depth.
        {TraitModelKind::Lambda, 0.5, {0.5, 1.5, 2.5, 3}},
        {TraitModelKind::Lambda, 0, {0, 2, 3, 3}},
        {TraitModelKind::Kappa, 0.5, {1, 1, std::sqrt(2.0), std::sqrt(3.0)}},
        {TraitModelKind::Kappa, 0, {1, 1, 1, 1}},
        // Depths 1, 2, 3, 3 squared: 1, 4, 9, 9.
        {TraitModelKind::Delta, 2, {1, 3, 8, 9}},
    };
    for (const Case& c : cases) {
        TraitModel model;
        model.kind = c.kind;
        model.lambda = model.kappa = model.delta = c.parameter;
        const std::vector<double> lengths = transformedLengths(smallTree(), model);
        for (std::size_t node = 1; node < 5; ++node)
            EXPECT_DOUBLE_EQ(lengths[node], c.lengths[node - 1]) << traitModelName(c.kind) << " node " << node;
    }
}

// A chain root - x - y with branches t1 and t2 beside a branch z of t1 + t2.
Tree chainAndBranch(const double t1, const double t2) {
    Tree tree;
    tree.parent = {kNoParent, 0, 1, 0};
    tree.branchLength = {0, t1, t2, t1 + t2};
    tree.tipNode = {2, 3};
    tree.tipNames = {"y", "z"};
    return tree;
}

TEST(BranchTransitions, TwoBranchesInARowAreOneBranch) {
    struct Case {
        const char* name;
        TraitModel model;
    };
    TraitModel ou;
    ou.kind = TraitModelKind::OrnsteinUhlenbeck;
    ou.alpha = 0.8, ou.theta = 3, ou.sigma2 = 1.7;
    TraitModel burst;
    burst.kind = TraitModelKind::EarlyBurst;
    burst.rateChange = -1.3, burst.sigma2 = 0.6;
    TraitModel brownian;
    brownian.sigma2 = 2.2;
    for (const auto& [name, model] : std::vector<Case>{{"ou", ou}, {"eb", burst}, {"bm", brownian}}) {
        for (const auto& [t1, t2] : std::vector<std::pair<double, double>>{{0.3, 1.1}, {1e-9, 2}, {4, 0}}) {
            const BranchTransitions s = branchTransitions(chainAndBranch(t1, t2), model);
            SCOPED_TRACE(std::string(name) + " " + std::to_string(t1) + " " + std::to_string(t2));
            EXPECT_NEAR(s.scale[1] * s.scale[2], s.scale[3], 1e-15);
            EXPECT_NEAR(s.scale[2] * s.shift[1] + s.shift[2], s.shift[3], 1e-14);
            const double chained = s.scale[2] * s.scale[2] * s.spread[1] * s.spread[1] + s.spread[2] * s.spread[2];
            EXPECT_NEAR(chained, s.spread[3] * s.spread[3], 1e-14 * s.spread[3] * s.spread[3]);
        }
    }
    // Early burst from the root to depth T: sigma2 (e^(a T) - 1) / a in all.
    const BranchTransitions s = branchTransitions(chainAndBranch(0.5, 1.5), burst);
    EXPECT_NEAR(s.spread[3] * s.spread[3], 0.6 * (std::exp(-1.3 * 2) - 1) / -1.3, 1e-15);
}

TEST(BranchTransitions, StationaryOrnsteinUhlenbeckStaysStationary) {
    TraitModel ou;
    ou.kind = TraitModelKind::OrnsteinUhlenbeck;
    ou.alpha = 0.45, ou.theta = -2, ou.sigma2 = 3, ou.stationaryRoot = true;
    const BranchTransitions s = branchTransitions(chainAndBranch(0.7, 5), ou);
    const double stationary = 3 / (2 * 0.45);
    EXPECT_DOUBLE_EQ(s.shift[0], -2);
    EXPECT_DOUBLE_EQ(s.spread[0] * s.spread[0], stationary);
    for (std::size_t node = 1; node < 4; ++node) {
        EXPECT_NEAR(s.scale[node] * -2 + s.shift[node], -2, 1e-14);
        EXPECT_NEAR(s.scale[node] * s.scale[node] * stationary + s.spread[node] * s.spread[node], stationary, 1e-14);
    }
}

// Sample moments of a million deviates against the standard normal's, each
// within 5 standard errors.
TEST(NormalDeviates, MomentsOfTheStandardNormal) {
    NormalDeviates deviates = normalDeviatesFrom(randomStreamFor(2027, 1));
    const double n = 1e6;
    double sum = 0, squares = 0, fourth = 0, beyond = 0;
    for (int k = 0; k < 1000000; ++k) {
        const double z = nextNormal(deviates);
        sum += z;
        squares += z * z;
        fourth += z * z * z * z;
        beyond += std::fabs(z) > 1.959963984540054;
    }
    EXPECT_NEAR(sum / n, 0, 5 / std::sqrt(n));
    EXPECT_NEAR(squares / n, 1, 5 * std::sqrt(2 / n));
    EXPECT_NEAR(fourth / n, 3, 5 * std::sqrt(96 / n));
    EXPECT_NEAR(beyond / n, 0.05, 5 * std::sqrt(0.05 * 0.95 / n));
}

}  // namespace
