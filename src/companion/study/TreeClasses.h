// Distance classes and Moran's cross-product sums computed from a tree by
// node, without a matrix of distances. Every pair of tips meets at one node,
// their most recent common ancestor, at the distance pairDistance gives, the
// same distance every matrix of the tree holds, so every pair falls in the
// same class as it does there.
//
// The pairs meeting at a node, sorted by distance, fall into "cells": the
// intervals between the class limits, in which the class of a distance does
// not change. A node whose pairs all lie in one cell (on an ultrametric tree,
// nearly every node) adds the products of its children's sums of deviations
// to that cell, so such a tree costs O(N) a simulation. At a node whose
// pairs spread over several cells, the tips of each smaller child meet the
// tips of the children before it (the largest child first), which are kept
// in a Fenwick tree by depth: for a tip, the partners in one cell are a run
// of them by depth, found by bisection, since the distance never falls as a
// partner's depth rises. Each tip is on the smaller side O(log N) times, so a
// simulation costs O(N log^2 N); memory is O(N) besides the classes.
//
// The deviations are summed as fixed-point integers (ExactSum.h), so the
// sums are exact and independent of the order of work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "companion/study/Deviations.h"
#include "companion/study/DistanceClasses.h"
#include "companion/study/ExactSum.h"
#include "companion/study/PageAlignedAllocator.h"
#include "companion/study/UninitialisedAllocator.h"
#include "companion/tree/Tree.h"
#include "core/ParallelWork.h"

namespace vardelm {

// How distances fall into cells: the distinct class limits as the rules
// compare them (ClassLimits::compared), rising; cell c holds
// edges[c-1] <= x < edges[c] (cell 0 below the first edge, the last cell
// above the last edge), where x is the distance as the rules compare it;
// under vardelm's rules the cell below the last edge holds x up to
// `lastIncluded` too, as the last class does.
struct DistanceCells {
    std::vector<double> edges;
    RuleSet rules = RuleSet::vardelm;
    double lastIncluded = 0;
};

std::uint32_t cellOf(const DistanceCells& cells, double d);

// One internal node with at least two children: the tips below it take the
// positions lo .. hi - 1, child by child, the child with the most tips first.
// (Without initial values, so that many of them are sized without being
// written; TreeMeeting{} is all zeros.)
struct TreeMeeting {
    std::uint32_t lo;
    std::uint32_t hi;
    std::uint32_t firstChild;  // index into TreeClasses::childLo of its first child
    std::uint32_t children;
    std::uint32_t cell;  // the cell of all its pairs, when not `spread`
    bool spread;         // its pairs lie in several cells
    double depth;
};

// A meeting whose pairs all lie in one cell, as the sums read it: its cell
// and how many children it has; its lo, then the first position of each
// child after the first, then its hi, follow in
// TreeClasses::cellMeetingBounds.
struct TreeCellMeeting {
    std::uint32_t cell;
    std::uint32_t children;
};

// A step of the walk over the nodes whose pairs spread: tips lo .. hi - 1
// entering or leaving the Fenwick tree, or the tips of one child of a
// meeting meeting the tips before them.
struct TreeWalkStep {
    enum Kind : std::uint8_t { insert, remove, meet } kind = insert;
    std::uint32_t meeting = 0;  // for meet
    std::uint32_t child = 0;    // for meet: the child's index among the meeting's, from 1
    std::uint32_t lo = 0;       // the positions of its tips (for meet, those of the child)
    std::uint32_t hi = 0;
    std::size_t tipsFrom = 0;  // where its tips sorted by depth start in TreeClasses::walkTips
};

// The large arrays of the classes, sized without being written: they are
// filled on the threads of the run.
template <class T>
using TreeArray = std::vector<T, UninitialisedAllocator<T>>;

struct TreeClasses {
    std::size_t tips = 0;
    DistanceCells cells;
    ClassSorting sorting;  // the classes without pair lists
    // The cells of class k are firstCell[k] .. lastCell[k] (none when first > last).
    std::vector<std::uint32_t> firstCell;
    std::vector<std::uint32_t> lastCell;
    std::vector<std::size_t> largestDegree;  // of each class: the most partners of one species

    TreeArray<std::uint32_t> speciesAt;  // the species at each position
    TreeArray<double> depthAt;           // the depth of the tip at each position
    TreeArray<std::uint32_t> rankAt;     // its rank among the tips by depth
    TreeArray<double> sortedDepth;       // the tips' depths, rising
    TreeArray<TreeMeeting> meetings;
    TreeArray<std::uint32_t> childLo;  // first position of each child of each meeting, then its hi
    TreeArray<double> earlierLowest;   // per child: the lowest tip depth of the children before it
    TreeArray<double> earlierHighest;  // and the highest
    // The meetings whose pairs lie in one cell, about in the order of their
    // positions (by buckets of positions, in node order within one), so
    // that the sums pass over the prefix sums in order.
    TreeArray<TreeCellMeeting> cellMeetings;
    TreeArray<std::uint32_t> cellMeetingBounds;
    std::vector<TreeWalkStep> walk;
    TreeArray<std::uint32_t> walkTips;  // the positions of each step's tips, by depth
};

// `tipOfSpecies[s]` is the tip of species s. The mean distance of a class
// is that of the distances themselves, also under the classic rules. The
// work is shared out among the threads of `work`; the classes do not
// depend on how. Refuses (std::invalid_argument) a tree whose nodes are not
// in preorder.
TreeClasses treeClasses(const Tree& tree, const std::vector<std::size_t>& tipOfSpecies, const ClassLimits& limits,
                        const ParallelWork& work = {});

// What one thread needs to sum one group of simulations after another: for
// a group summed in B lanes, (N + 1) x B prefix sums and Fenwick nodes of
// 16 bytes each.
struct TreeSumsWork {
    // By position, then lane: the sums of the fixed-point deviations before
    // it; written whole by every walk before it is read, so never cleared.
    std::vector<Wide, UninitialisedAllocator<Wide, PageAlignedAllocator<Wide>>> prefix;
    std::vector<Wide, PageAlignedAllocator<Wide>> fenwick;  // by depth rank, then lane
    std::vector<ExactSum> cellSums;                         // by cell, then lane
    std::vector<std::uint32_t> ceiling;
};

// The most simulations summed side by side in one walk.
inline constexpr std::size_t kTreeSimulationLanes = 8;

// For each of the `count` simulations of `deviations` (at most
// kTreeSimulationLanes), the sum over each class's pairs a < b of
// z(a) z(b), in class order. The sums are exact before their one rounding,
// so they do not depend on how many simulations share a walk.
std::vector<std::vector<double>> treeCrossProductSums(const TreeClasses& classes, const Deviations* deviations,
                                                      std::size_t count, TreeSumsWork& work);

// The same for one simulation.
std::vector<double> treeCrossProductSums(const TreeClasses& classes, const Deviations& deviations, TreeSumsWork& work);

}  // namespace vardelm
