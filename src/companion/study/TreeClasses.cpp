#include "companion/study/TreeClasses.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "companion/study/UninitialisedAllocator.h"
#include "companion/study/WorkLender.h"
#include "companion/tree/PairDistance.h"
#include "core/BucketPlaces.h"

namespace vardelm {

std::uint32_t cellOf(const DistanceCells& cells, const double d) {
    const double x = comparedDistance(cells.rules, d);
    const auto above = std::upper_bound(cells.edges.begin(), cells.edges.end(), x);
    if (above == cells.edges.end() && cells.rules == RuleSet::vardelm && !cells.edges.empty() &&
        x <= cells.lastIncluded)
        return static_cast<std::uint32_t>(cells.edges.size() - 1);
    return static_cast<std::uint32_t>(above - cells.edges.begin());
}

namespace {

// Whether distance d lies in a cell above `cell`, as cellOf(cells, d) > cell
// but with one comparison: the edge above the cell (and, below the last
// edge under vardelm's rules, the last distance that cell still holds).
bool beyondCell(const DistanceCells& cells, const std::uint32_t cell, const double d) {
    const std::size_t edges = cells.edges.size();
    if (cell >= edges) return false;
    const double x = comparedDistance(cells.rules, d);
    if (x < cells.edges[cell]) return false;
    return cell + 1 < edges || cells.rules != RuleSet::vardelm || !(x <= cells.lastIncluded);
}

constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

// Pieces of `count` items for the threads of `work`: enough to keep them
// busy, each of some thousands of items; one without threads.
std::size_t piecesOf(const std::size_t count, const ParallelWork& work) {
    if (!work.parallel()) return 1;
    return std::min<std::size_t>(count / 4096 + 1, std::size_t{4} * work.threads);
}

// Runs piece(from, to) on `pieces` consecutive ranges of 0 .. count - 1.
template <class Piece>
void inPieces(const std::size_t count, const std::size_t pieces, const ParallelWork& work, Piece&& piece) {
    runItems(work, pieces, [&](const std::size_t k) { piece(count * k / pieces, count * (k + 1) / pieces); });
}

// Sets value[v] = step(v, value[parent of v]) for every node but the root,
// whose value is set, as one pass in node order does: in pieces of nodes,
// each starting from the values of the ancestors of its first node, found
// from the root down (in preorder the parent of a node is in its piece or
// one of those).
template <class T, class Step>
void fillDown(const Tree& tree, T* const value, const ParallelWork& work, Step&& step) {
    const std::size_t nodes = tree.parent.size();
    const std::size_t pieces = piecesOf(nodes, work);
    runItems(work, pieces, [&](const std::size_t k) {
        const std::size_t from = nodes * k / pieces, to = nodes * (k + 1) / pieces;
        std::vector<std::size_t> path;  // rising: the root first
        for (std::size_t v = from == 0 ? kNoParent : tree.parent[from]; v != kNoParent; v = tree.parent[v])
            path.push_back(v);
        std::reverse(path.begin(), path.end());
        std::vector<T> onPath(path.size());
        for (std::size_t i = 0; i < path.size(); ++i)
            onPath[i] = i == 0 ? value[path[0]] : step(path[i], onPath[i - 1]);
        for (std::size_t v = std::max<std::size_t>(from, 1); v < to; ++v) {
            const std::size_t up = tree.parent[v];
            if (up >= from) {
                value[v] = step(v, value[up]);
                continue;
            }
            const auto i = static_cast<std::size_t>(std::lower_bound(path.begin(), path.end(), up) - path.begin());
            value[v] = step(v, onPath[i]);
        }
    });
}

// The tree's nodes with the children of each, the largest child first, and
// the positions of the tips in that order.
struct Layout {
    TreeArray<std::uint32_t> childStart;  // children of v: child[childStart[v] .. childStart[v + 1] - 1]
    TreeArray<std::uint32_t> child;
    TreeArray<std::uint32_t> tips;  // below each node
    TreeArray<std::uint32_t> lo;    // first position below each node
    TreeArray<std::uint32_t> tipAt;
    TreeArray<std::uint32_t> tipOfNode;
    TreeArray<double> depth;    // of each node, below the root
    TreeArray<double> lowest;   // the lowest tip depth below each node (infinity when none)
    TreeArray<double> highest;  // and the highest
    std::uint32_t root = 0;     // the first node, in preorder
};

// The nodes are in preorder, so the nodes below v are v .. end(v) - 1: the
// first child of v is v + 1 (when below v), and each next one is where
// the one before ends. Each node's end is found once: walking up from any
// node u to the parent of node u + 1, every node passed ends at u + 1. The
// work is shared out in pieces of nodes, the same whatever their number; a
// node below which several pieces lie is completed after them, on one
// thread.
Layout layoutOf(const Tree& tree, const ParallelWork& work) {
    const std::size_t nodes = tree.parent.size();
    const std::size_t n = tree.tipNode.size();
    Layout l;
    if (nodes == 0) return l;
    if (tree.parent[0] != kNoParent) throw std::invalid_argument("the tree's first node is not its root");
    const std::size_t pieces = piecesOf(nodes, work);
    l.tipOfNode.resize(nodes);
    TreeArray<std::uint32_t> end(nodes);
    inPieces(nodes, pieces, work, [&](const std::size_t from, const std::size_t to) {
        for (std::size_t v = from; v < to; ++v) l.tipOfNode[v] = kNone;
    });
    inPieces(n, piecesOf(n, work), work, [&](const std::size_t from, const std::size_t to) {
        for (std::size_t t = from; t < to; ++t) l.tipOfNode[tree.tipNode[t]] = static_cast<std::uint32_t>(t);
    });
    std::vector<char> notPreorder(pieces, 0);
    runItems(work, pieces, [&](const std::size_t k) {
        for (std::size_t u = nodes * k / pieces; u < nodes * (k + 1) / pieces; ++u) {
            const std::size_t stop = u + 1 < nodes ? tree.parent[u + 1] : kNoParent;
            std::size_t v = u;
            while (v != stop && v != kNoParent) {
                end[v] = static_cast<std::uint32_t>(u + 1);
                const std::size_t up = tree.parent[v];
                if (up != kNoParent && up >= v) break;  // not a parent before its child
                v = up;
            }
            if (v != stop) notPreorder[k] = 1;
        }
    });
    if (std::find(notPreorder.begin(), notPreorder.end(), 1) != notPreorder.end())
        throw std::invalid_argument("the tree's nodes are not in preorder");
    l.depth.resize(nodes);
    l.depth[0] = 0.0;
    fillDown(tree, l.depth.data(), work,
             [&](const std::size_t v, const double above) { return above + tree.branchLength[v]; });
    const TreeArray<double>& nodeDepth = l.depth;

    // The children of each node, counted, then listed in node order.
    l.childStart.resize(nodes + 1);
    std::vector<std::size_t> childrenBefore(pieces + 1, 0);
    runItems(work, pieces, [&](const std::size_t k) {
        std::size_t total = 0;
        for (std::size_t v = nodes * k / pieces; v < nodes * (k + 1) / pieces; ++v) {
            std::uint32_t count = 0;
            for (std::size_t c = v + 1; c < end[v]; c = end[c]) ++count;
            l.childStart[v + 1] = count;
            total += count;
        }
        childrenBefore[k + 1] = total;
    });
    for (std::size_t k = 0; k < pieces; ++k) childrenBefore[k + 1] += childrenBefore[k];
    l.childStart[0] = 0;
    l.child.resize(nodes - 1);
    runItems(work, pieces, [&](const std::size_t k) {
        auto at = static_cast<std::uint32_t>(childrenBefore[k]);
        for (std::size_t v = nodes * k / pieces; v < nodes * (k + 1) / pieces; ++v) {
            const std::uint32_t first = at;
            for (std::size_t c = v + 1; c < end[v]; c = end[c]) l.child[at++] = static_cast<std::uint32_t>(c);
            l.childStart[v + 1] = at;
            if (l.tipOfNode[v] != kNone && at != first)
                throw std::invalid_argument("a tip of the tree has descendants");
        }
    });

    // The tips below each node and their lowest and highest depths, from
    // the last node up: in a piece, each node whose nodes below all lie in
    // it; then the others, from the last.
    l.tips.resize(nodes);
    l.lowest.resize(nodes);
    l.highest.resize(nodes);
    const auto complete = [&](const std::size_t v) {
        if (l.tipOfNode[v] != kNone) {
            l.tips[v] = 1;
            l.lowest[v] = l.highest[v] = nodeDepth[v];
            return;
        }
        std::uint32_t tips = 0;
        double lowest = INFINITY, highest = -INFINITY;
        for (std::uint32_t k = l.childStart[v]; k < l.childStart[v + 1]; ++k) {
            const std::uint32_t c = l.child[k];
            tips += l.tips[c];
            lowest = std::min(lowest, l.lowest[c]);
            highest = std::max(highest, l.highest[c]);
        }
        l.tips[v] = tips;
        l.lowest[v] = lowest;
        l.highest[v] = highest;
    };
    std::vector<std::vector<std::uint32_t>> open(pieces);
    runItems(work, pieces, [&](const std::size_t k) {
        const std::size_t from = nodes * k / pieces, to = nodes * (k + 1) / pieces;
        for (std::size_t v = to; v-- > from;) {
            if (end[v] > to)
                open[k].push_back(static_cast<std::uint32_t>(v));
            else
                complete(v);
        }
    });
    for (std::size_t k = pieces; k-- > 0;)
        for (const std::uint32_t v : open[k]) complete(v);

    // The largest child first; then the positions, each node's from its
    // parent's and the tips of the children before it.
    TreeArray<std::uint32_t> offset(nodes);  // of each node's first position from its parent's
    offset[0] = 0;
    runItems(work, pieces, [&](const std::size_t k) {
        for (std::size_t v = nodes * k / pieces; v < nodes * (k + 1) / pieces; ++v) {
            const auto first = l.child.begin() + l.childStart[v];
            const auto last = l.child.begin() + l.childStart[v + 1];
            const auto largest =
                std::max_element(first, last, [&](std::uint32_t a, std::uint32_t b) { return l.tips[a] < l.tips[b]; });
            if (largest != last) std::rotate(first, largest, largest + 1);
            std::uint32_t before = 0;
            for (auto c = first; c != last; ++c) {
                offset[*c] = before;
                before += l.tips[*c];
            }
        }
    });
    l.lo.resize(nodes);
    l.lo[0] = 0;
    fillDown(tree, l.lo.data(), work,
             [&](const std::size_t v, const std::uint32_t above) { return above + offset[v]; });
    l.tipAt.resize(n);
    inPieces(n, piecesOf(n, work), work, [&](const std::size_t from, const std::size_t to) {
        for (std::size_t t = from; t < to; ++t) l.tipAt[l.lo[tree.tipNode[t]]] = static_cast<std::uint32_t>(t);
    });
    return l;
}

// The positions by depth, rising, those of equal depth in their order (as a
// stable sort gives them): sorted by depth and position, both in one key,
// in ranges cut at a sample of the keys, each range sorted on its own.
TreeArray<std::uint32_t> positionsByDepth(const TreeArray<double>& depth, const ParallelWork& work) {
    const std::size_t n = depth.size();
    struct Key {
        std::uint64_t depth;  // ordered as the depths are, -0 as 0
        std::uint32_t position;
        bool operator<(const Key& other) const {
            return depth != other.depth ? depth < other.depth : position < other.position;
        }
    };
    const auto keyAt = [&](const std::size_t p) {
        const double d = depth[p] == 0 ? 0.0 : depth[p];
        const auto bits = std::bit_cast<std::uint64_t>(d);
        return Key{bits >> 63 ? ~bits : bits | (std::uint64_t{1} << 63), static_cast<std::uint32_t>(p)};
    };
    TreeArray<std::uint32_t> order(n);
    const std::size_t pieces = piecesOf(n, work);
    if (pieces == 1) {
        for (std::size_t p = 0; p < n; ++p) order[p] = static_cast<std::uint32_t>(p);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return depth[a] < depth[b]; });
        return order;
    }
    std::vector<Key> sample;
    for (std::size_t k = 0; k < 64 * pieces; ++k) sample.push_back(keyAt(n * k / (64 * pieces)));
    std::sort(sample.begin(), sample.end());
    std::vector<Key> cuts;  // range r holds the keys from cuts[r - 1] to below cuts[r]
    for (std::size_t r = 1; r < pieces; ++r) cuts.push_back(sample[64 * r]);
    const auto rangeOf = [&](const Key& key) {
        return static_cast<std::size_t>(std::upper_bound(cuts.begin(), cuts.end(), key) - cuts.begin());
    };
    std::vector<std::size_t> placeAt(pieces * pieces, 0);  // by piece, then range
    runItems(work, pieces, [&](const std::size_t k) {
        std::size_t* const count = placeAt.data() + k * pieces;
        for (std::size_t p = n * k / pieces; p < n * (k + 1) / pieces; ++p) ++count[rangeOf(keyAt(p))];
    });
    const std::vector<std::size_t> rangeStart = placeByBucket(placeAt, pieces, pieces);
    TreeArray<Key> keys(n);
    runItems(work, pieces, [&](const std::size_t k) {
        std::size_t* const place = placeAt.data() + k * pieces;
        for (std::size_t p = n * k / pieces; p < n * (k + 1) / pieces; ++p) {
            const Key key = keyAt(p);
            keys[place[rangeOf(key)]++] = key;
        }
    });
    runItems(work, pieces, [&](const std::size_t r) {
        std::sort(keys.begin() + static_cast<std::ptrdiff_t>(rangeStart[r]),
                  keys.begin() + static_cast<std::ptrdiff_t>(rangeStart[r + 1]));
        for (std::size_t k = rangeStart[r]; k < rangeStart[r + 1]; ++k) order[k] = keys[k].position;
    });
    return order;
}

// The walk of the Fenwick tree (see the header): the subtrees without a
// spread node are never walked into; a subtree whose tips are kept for the
// node above enters whole.
std::vector<TreeWalkStep> walkOf(const Layout& l, const TreeArray<std::uint32_t>& meetingOf,
                                 const TreeArray<TreeMeeting>& meetings) {
    const std::size_t nodes = l.tips.size();
    std::vector<char> spreadBelow(nodes, 0);
    for (std::size_t v = nodes; v-- > 0;) {
        if (meetingOf[v] != kNone && meetings[meetingOf[v]].spread) spreadBelow[v] = 1;
        for (std::uint32_t k = l.childStart[v]; k < l.childStart[v + 1]; ++k)
            spreadBelow[v] = static_cast<char>(spreadBelow[v] | spreadBelow[l.child[k]]);
    }
    std::vector<TreeWalkStep> walk;
    struct Frame {
        std::uint32_t node;
        bool keep;
        std::uint32_t next;
    };
    std::vector<Frame> stack{{l.root, false, 0}};
    while (!stack.empty()) {
        const Frame f = stack.back();
        const std::uint32_t v = f.node;
        const std::uint32_t hi = l.lo[v] + l.tips[v];
        if (!spreadBelow[v]) {
            if (f.keep) walk.push_back({TreeWalkStep::insert, 0, 0, l.lo[v], hi});
            stack.pop_back();
            continue;
        }
        const std::uint32_t first = l.childStart[v];
        const std::uint32_t count = l.childStart[v + 1] - first;
        const bool spread = meetingOf[v] != kNone && meetings[meetingOf[v]].spread;
        const bool keepLargest = spread || f.keep;
        if (f.next + 1 < count) {  // the smaller children first, none kept
            stack.back().next = f.next + 1;
            stack.push_back({l.child[first + f.next + 1], false, 0});
            continue;
        }
        if (f.next + 1 == count) {
            stack.back().next = f.next + 1;
            stack.push_back({l.child[first], keepLargest, 0});
            continue;
        }
        stack.pop_back();
        if (spread || f.keep) {
            for (std::uint32_t i = 1; i < count; ++i) {
                const std::uint32_t c = l.child[first + i];
                if (spread) walk.push_back({TreeWalkStep::meet, meetingOf[v], i, 0, 0});
                walk.push_back({TreeWalkStep::insert, 0, 0, l.lo[c], l.lo[c] + l.tips[c]});
            }
        }
        if (!f.keep && keepLargest) walk.push_back({TreeWalkStep::remove, 0, 0, l.lo[v], hi});
    }
    return walk;
}

// The tips of every step of the walk sorted by depth (a child's tips once
// for its meeting and the insertion after it), the steps shared out among
// the threads of `work` in pieces of about equal numbers of tips; the
// tips of a large step are those of `byDepth` (all positions by depth) that
// lie in it.
void walkTipsByDepth(TreeClasses& tc, const TreeArray<std::uint32_t>& byDepth, const ParallelWork& work) {
    std::size_t total = 0;
    std::vector<std::size_t> owners;  // the steps whose tips are sorted for them
    const TreeWalkStep* previous = nullptr;
    for (std::size_t s = 0; s < tc.walk.size(); ++s) {
        TreeWalkStep& step = tc.walk[s];
        if (step.kind == TreeWalkStep::meet) {
            const TreeMeeting& m = tc.meetings[step.meeting];
            step.lo = tc.childLo[m.firstChild + step.child];
            step.hi = tc.childLo[m.firstChild + step.child + 1];
        }
        if (previous && previous->kind == TreeWalkStep::meet && step.kind == TreeWalkStep::insert &&
            previous->lo == step.lo && previous->hi == step.hi) {
            step.tipsFrom = previous->tipsFrom;
        } else {
            step.tipsFrom = total;
            total += step.hi - step.lo;
            owners.push_back(s);
        }
        previous = &step;
    }
    tc.walkTips.resize(total);
    const std::size_t pieces = work.parallel() ? std::size_t{8} * work.threads : 1;
    std::vector<std::size_t> pieceFrom{0};  // piece k: owners[pieceFrom[k]] .. before pieceFrom[k + 1]
    for (std::size_t o = 0; o < owners.size(); ++o)
        if (o > pieceFrom.back() && tc.walk[owners[o]].tipsFrom * pieces >= total * pieceFrom.size())
            pieceFrom.push_back(o);
    pieceFrom.push_back(owners.size());
    const std::size_t n = tc.tips;
    runItems(work, pieceFrom.size() - 1, [&](const std::size_t piece) {
        std::vector<std::uint64_t> keys;
        for (std::size_t o = pieceFrom[piece]; o < pieceFrom[piece + 1]; ++o) {
            const TreeWalkStep& step = tc.walk[owners[o]];
            std::uint32_t* const tips = tc.walkTips.data() + step.tipsFrom;
            if (std::size_t{step.hi - step.lo} * 16 >= n) {
                std::size_t k = 0;
                for (std::size_t r = 0; r < n; ++r)
                    if (byDepth[r] >= step.lo && byDepth[r] < step.hi) tips[k++] = byDepth[r];
                continue;
            }
            keys.clear();
            for (std::uint32_t p = step.lo; p < step.hi; ++p)
                keys.push_back(static_cast<std::uint64_t>(tc.rankAt[p]) << 32 | p);
            std::sort(keys.begin(), keys.end());
            for (std::size_t k = 0; k < keys.size(); ++k) tips[k] = static_cast<std::uint32_t>(keys[k]);
        }
    });
}

// Fenwick trees by depth rank: the sum of the ranks below `rank`.
template <class T>
T fenwickBelow(const T* const tree, const std::uint32_t rank) {
    T sum = 0;
    for (std::size_t k = rank; k > 0; k &= k - 1) sum += tree[k];
    return sum;
}

// The tips of one child of a meeting against those of the children before
// it: for each tip the cells of its pairs, and the depth ranks where the
// cells change, passed to `run(position, cell, rankFrom, rankTo)` for each
// run of partners in one cell (rankFrom 0 and rankTo N at the ends). The
// tips come in the order of their positions, or in that of `byDepth` (the
// child's positions sorted by depth) when given: then the rank where a cell
// ends never rises from one tip to the next, so each search is bounded by
// the last one, kept in `ceiling` (by cell).
template <class Run>
void meetTips(const TreeClasses& tc, const TreeMeeting& m, const std::uint32_t i, const std::uint32_t* byDepth,
              std::vector<std::uint32_t>& ceiling, Run&& run) {
    const std::uint32_t childIndex = m.firstChild + i;
    const std::uint32_t lo = tc.childLo[childIndex];
    const std::uint32_t hi = tc.childLo[childIndex + 1];
    const double lowest = tc.earlierLowest[childIndex];
    const double highest = tc.earlierHighest[childIndex];
    const auto tips = static_cast<std::uint32_t>(tc.tips);
    const auto first = static_cast<std::uint32_t>(
        std::lower_bound(tc.sortedDepth.begin(), tc.sortedDepth.end(), lowest) - tc.sortedDepth.begin());
    const auto last = static_cast<std::uint32_t>(
        std::upper_bound(tc.sortedDepth.begin(), tc.sortedDepth.end(), highest) - tc.sortedDepth.begin());
    ceiling.assign(tc.cells.edges.size() + 1, last);
    for (std::uint32_t k = lo; k < hi; ++k) {
        const std::uint32_t p = byDepth ? byDepth[k - lo] : k;
        const double depth = tc.depthAt[p];
        const std::uint32_t low = cellOf(tc.cells, pairDistance(depth, lowest, m.depth));
        const std::uint32_t high = cellOf(tc.cells, pairDistance(depth, highest, m.depth));
        std::uint32_t from = 0;
        std::uint32_t searchFrom = first;
        for (std::uint32_t cell = low; cell < high; ++cell) {
            // The first rank whose distance lies beyond this cell.
            std::uint32_t a = searchFrom;
            std::uint32_t b = last;
            if (byDepth) {
                // Near the last tip's end of the cell, in steps that double.
                b = std::max(a, std::min(b, ceiling[cell]));
                for (std::uint32_t step = 1; b - a > step; step *= 2) {
                    if (!beyondCell(tc.cells, cell, pairDistance(depth, tc.sortedDepth[b - step], m.depth))) {
                        a = b - step + 1;
                        break;
                    }
                    b -= step;
                }
            }
            while (a < b) {
                const std::uint32_t mid = a + (b - a) / 2;
                if (beyondCell(tc.cells, cell, pairDistance(depth, tc.sortedDepth[mid], m.depth)))
                    b = mid;
                else
                    a = mid + 1;
            }
            ceiling[cell] = a;
            run(p, cell, from, a);
            from = a;
            searchFrom = a;
        }
        run(p, high, from, tips);
    }
}

}  // namespace

namespace {

// The meetings in one cell by buckets of this many positions, whose prefix
// sums (16 bytes each a lane) a core holds at once.
constexpr std::size_t kPositionsABucket = 1024;

// Fills tc.cellMeetings and tc.cellMeetingBounds from tc.meetings: pieces
// of the meetings count those of each bucket side by side, then place
// them, so the order does not depend on the pieces.
void orderCellMeetings(TreeClasses& tc, const ParallelWork& work) {
    const std::size_t count = tc.meetings.size();
    const std::size_t buckets = tc.tips / kPositionsABucket + 1;
    const std::size_t pieces = std::clamp<std::size_t>(count / 65536, 1, std::size_t{4} * std::max(work.threads, 1u));
    const auto from = [&](const std::size_t piece) { return count * piece / pieces; };
    std::vector<std::size_t> meetingPlace(pieces * buckets, 0), boundPlace(pieces * buckets, 0);
    runItems(work, pieces, [&](const std::size_t piece) {
        for (std::size_t k = from(piece); k < from(piece + 1); ++k) {
            const TreeMeeting& m = tc.meetings[k];
            if (m.spread) continue;
            const std::size_t at = piece * buckets + m.lo / kPositionsABucket;
            ++meetingPlace[at];
            boundPlace[at] += m.children + 1;
        }
    });
    tc.cellMeetings.resize(placeByBucket(meetingPlace, pieces, buckets).back());
    tc.cellMeetingBounds.resize(placeByBucket(boundPlace, pieces, buckets).back());
    runItems(work, pieces, [&](const std::size_t piece) {
        for (std::size_t k = from(piece); k < from(piece + 1); ++k) {
            const TreeMeeting& m = tc.meetings[k];
            if (m.spread) continue;
            const std::size_t at = piece * buckets + m.lo / kPositionsABucket;
            tc.cellMeetings[meetingPlace[at]++] = {m.cell, m.children};
            std::uint32_t* const bounds = tc.cellMeetingBounds.data() + boundPlace[at];
            bounds[0] = m.lo;
            for (std::uint32_t i = 1; i <= m.children; ++i) bounds[i] = tc.childLo[m.firstChild + i];
            boundPlace[at] += m.children + 1;
        }
    });
}

}  // namespace

TreeClasses treeClasses(const Tree& tree, const std::vector<std::size_t>& tipOfSpecies, const ClassLimits& limits,
                        const ParallelWork& work) {
    TreeClasses tc;
    const std::size_t n = tree.tipNode.size();
    tc.tips = n;
    const Layout l = layoutOf(tree, work);
    const TreeArray<double>& nodeDepth = l.depth;

    const std::size_t positionPieces = piecesOf(n, work);
    std::vector<std::uint32_t> speciesOfTip(n, kNone);
    for (std::size_t s = 0; s < tipOfSpecies.size(); ++s) speciesOfTip[tipOfSpecies[s]] = static_cast<std::uint32_t>(s);
    tc.speciesAt.resize(n);
    tc.depthAt.resize(n);
    inPieces(n, positionPieces, work, [&](const std::size_t from, const std::size_t to) {
        for (std::size_t p = from; p < to; ++p) {
            tc.speciesAt[p] = speciesOfTip[l.tipAt[p]];
            tc.depthAt[p] = nodeDepth[tree.tipNode[l.tipAt[p]]];
        }
    });
    const TreeArray<std::uint32_t> byDepth = positionsByDepth(tc.depthAt, work);
    tc.rankAt.resize(n);
    tc.sortedDepth.resize(n);
    inPieces(n, positionPieces, work, [&](const std::size_t from, const std::size_t to) {
        for (std::size_t r = from; r < to; ++r) {
            tc.rankAt[byDepth[r]] = static_cast<std::uint32_t>(r);
            tc.sortedDepth[r] = tc.depthAt[byDepth[r]];
        }
    });

    // The cells, and the cells of each class.
    tc.cells.rules = limits.rules;
    tc.cells.edges = limits.compared;
    tc.cells.lastIncluded = limits.lastIncluded;
    std::sort(tc.cells.edges.begin(), tc.cells.edges.end());
    tc.cells.edges.erase(std::unique(tc.cells.edges.begin(), tc.cells.edges.end()), tc.cells.edges.end());
    const std::size_t cellCount = tc.cells.edges.size() + 1;
    const auto edgeIndex = [&](const double limit) {
        return static_cast<std::uint32_t>(std::lower_bound(tc.cells.edges.begin(), tc.cells.edges.end(), limit) -
                                          tc.cells.edges.begin());
    };
    const std::size_t classCount = limits.classes();
    for (std::size_t k = 0; k < classCount; ++k) {
        tc.firstCell.push_back(edgeIndex(limits.compared[k]) + 1);
        tc.lastCell.push_back(edgeIndex(limits.compared[k + 1]));
    }

    const std::size_t nodes = tree.parent.size();
    const TreeArray<double>& lowest = l.lowest;
    const TreeArray<double>& highest = l.highest;

    TreeArray<long double> depthBefore(n + 1);  // the depths of the tips before each position, summed
    inPieces(n + 1, positionPieces, work, [&](const std::size_t from, const std::size_t to) {
        for (std::size_t p = from; p < to; ++p) depthBefore[p] = 0;  // its pages found side by side
    });
    for (std::size_t p = 0; p < n; ++p) depthBefore[p + 1] = depthBefore[p] + tc.depthAt[p];

    // The meetings in node order, the nodes shared out in pieces: each
    // piece counts its meetings and their children's entries, then fills
    // its share. The pairs of a meeting in one cell are counted in the
    // piece, and the sum of their distances child by child, for the sums
    // below to add in node order as one thread does.
    TreeArray<std::uint32_t> meetingOf(nodes);
    TreeArray<std::uint32_t> cellAbove(nodes);  // of a child of a meeting in one cell: that cell
    const std::size_t nodePieces = piecesOf(nodes, work);
    const auto nodeFrom = [&](const std::size_t piece) { return nodes * piece / nodePieces; };
    std::vector<std::size_t> meetingsFrom(nodePieces + 1, 0), entriesFrom(nodePieces + 1, 0);
    runItems(work, nodePieces, [&](const std::size_t piece) {
        std::size_t meetings = 0, entries = 0;
        for (std::size_t v = nodeFrom(piece); v < nodeFrom(piece + 1); ++v) {
            meetingOf[v] = kNone;
            cellAbove[v] = kNone;
            const std::uint32_t count = l.childStart[v + 1] - l.childStart[v];
            if (count < 2) continue;
            ++meetings;
            entries += count + 1;
        }
        meetingsFrom[piece + 1] = meetings;
        entriesFrom[piece + 1] = entries;
    });
    for (std::size_t piece = 0; piece < nodePieces; ++piece) {
        meetingsFrom[piece + 1] += meetingsFrom[piece];
        entriesFrom[piece + 1] += entriesFrom[piece];
    }
    tc.meetings.resize(meetingsFrom.back());
    tc.childLo.resize(entriesFrom.back());
    tc.earlierLowest.resize(entriesFrom.back());
    tc.earlierHighest.resize(entriesFrom.back());
    // By piece and cell: the sums of the distances of the pairs of each child
    // of the piece's meetings in that cell, in node order, those of exactly
    // +0 left out (adding them changes no sum, as no sum is -0).
    std::vector<std::vector<std::vector<long double>>> childDistances(nodePieces,
                                                                      std::vector<std::vector<long double>>(cellCount));
    std::vector<std::uint64_t> piecePairs(nodePieces * cellCount, 0);
    std::vector<char> pieceSpread(nodePieces, 0);
    runItems(work, nodePieces, [&](const std::size_t piece) {
        std::size_t index = meetingsFrom[piece];
        std::size_t entry = entriesFrom[piece];
        std::vector<std::uint64_t> pairs(cellCount, 0);
        bool anySpread = false;
        for (std::size_t v = nodeFrom(piece); v < nodeFrom(piece + 1); ++v) {
            const std::uint32_t first = l.childStart[v];
            const std::uint32_t count = l.childStart[v + 1] - first;
            if (count < 2) continue;
            TreeMeeting m{};
            m.lo = l.lo[v];
            m.hi = l.lo[v] + l.tips[v];
            m.firstChild = static_cast<std::uint32_t>(entry);
            m.children = count;
            m.depth = nodeDepth[v];
            // The closest pair meets the two lowest children, the farthest the two highest.
            double low1 = INFINITY, low2 = INFINITY, high1 = -INFINITY, high2 = -INFINITY;
            double before = INFINITY, beforeHigh = -INFINITY;
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t c = l.child[first + i];
                tc.childLo[entry] = l.lo[c];
                tc.earlierLowest[entry] = before;
                tc.earlierHighest[entry] = beforeHigh;
                ++entry;
                before = std::min(before, lowest[c]);
                beforeHigh = std::max(beforeHigh, highest[c]);
                if (lowest[c] < low1) {
                    low2 = low1;
                    low1 = lowest[c];
                } else {
                    low2 = std::min(low2, lowest[c]);
                }
                if (highest[c] > high1) {
                    high2 = high1;
                    high1 = highest[c];
                } else {
                    high2 = std::max(high2, highest[c]);
                }
            }
            tc.childLo[entry] = m.hi;
            tc.earlierLowest[entry] = before;
            tc.earlierHighest[entry] = beforeHigh;
            ++entry;
            const std::uint32_t near = cellOf(tc.cells, pairDistance(low1, low2, m.depth));
            const std::uint32_t far = cellOf(tc.cells, pairDistance(high1, high2, m.depth));
            m.spread = near != far;
            m.cell = near;
            anySpread = anySpread || m.spread;
            if (!m.spread) {
                for (std::uint32_t i = 0; i < m.children; ++i) {
                    const std::uint32_t lo = tc.childLo[m.firstChild + i];
                    const std::uint32_t hi = tc.childLo[m.firstChild + i + 1];
                    const std::uint32_t size = hi - lo;
                    pairs[m.cell] += static_cast<std::uint64_t>(size) * (lo - m.lo);
                    // Each pair's distance is depth(a) + depth(b) - 2 depth(node).
                    const long double distances =
                        static_cast<long double>(lo - m.lo) * (depthBefore[hi] - depthBefore[lo]) +
                        static_cast<long double>(size) * (depthBefore[lo] - depthBefore[m.lo]) -
                        2.0L * m.depth * static_cast<long double>(size) * (lo - m.lo);
                    if (distances != 0 || std::signbit(distances)) childDistances[piece][m.cell].push_back(distances);
                    cellAbove[l.child[first + i]] = m.cell;
                }
            }
            meetingOf[v] = static_cast<std::uint32_t>(index);
            tc.meetings[index++] = m;
        }
        std::copy(pairs.begin(), pairs.end(), piecePairs.begin() + static_cast<std::ptrdiff_t>(piece * cellCount));
        pieceSpread[piece] = anySpread;
    });
    // Without a spread meeting, the walk has no step.
    if (std::find(pieceSpread.begin(), pieceSpread.end(), 1) != pieceSpread.end())
        tc.walk = walkOf(l, meetingOf, tc.meetings);
    walkTipsByDepth(tc, byDepth, work);

    // Pairs and partners of every tip in every cell: the nodes in one cell
    // give a partner count to every tip of a child (counted below, position
    // by position); the spread nodes count runs in the walk.
    std::vector<std::uint64_t> cellPairs(cellCount, 0);
    std::vector<long double> cellDistances(cellCount, 0.0L);
    for (std::size_t piece = 0; piece < nodePieces; ++piece)
        for (std::size_t c = 0; c < cellCount; ++c) cellPairs[c] += piecePairs[piece * cellCount + c];
    runItems(work, cellCount, [&](const std::size_t c) {
        long double sum = 0;
        for (std::size_t piece = 0; piece < nodePieces; ++piece)
            for (const long double d : childDistances[piece][c]) sum += d;
        cellDistances[c] = sum;
    });
    childDistances = {};
    // The walk is cut into intervals at steps before which no tip is
    // present (between the subtrees walked on their own), about
    // `8 threads` of them, of about equal work; the last interval ends with
    // the walk. The partner counts of an interval do not depend on the
    // others; an interval of much work counts them in several walks, each
    // for some of the cells. Its pairs and distances are counted in pieces
    // cut at any step, each starting from the Fenwick nodes as the walk
    // before it leaves them, rounding and all, which passes over the
    // insertions and removals alone record at each cut. That is done where
    // the work arrays of all threads at once (for the pairs 20 bytes a tip,
    // for the partners 4 bytes a tip and 8 a tip and cell) fit in
    // `kWalkWorkBytes` with half the cells or more to a walk; otherwise the
    // walk is walked whole, once for the pairs and in up to four walks for
    // the partners, each of some cells.
    constexpr std::size_t kWalkWorkBytes = std::size_t{256} << 20;
    const std::size_t bytesATip = work.parallel() ? kWalkWorkBytes / (std::size_t{work.threads} * (n + 1)) : 0;
    const std::size_t cutWidth = bytesATip > 24 ? (bytesATip - 24) / 8 : 0;
    const bool cutWalk = work.parallel() && !tc.walk.empty() && 2 * cutWidth >= cellCount;
    std::vector<std::size_t> cuts{0};
    std::vector<std::size_t> pieceCuts{0};  // the pieces of the pairs, in every interval
    std::vector<std::size_t> cellGroups;    // of each interval: the walks of its partners
    const auto stepWork = [&](const TreeWalkStep& step) {
        return std::size_t{step.kind == TreeWalkStep::meet ? 4u : 1u} * (step.hi - step.lo);
    };
    if (cutWalk) {
        std::size_t total = 0;
        for (const TreeWalkStep& step : tc.walk) total += stepWork(step);
        const std::size_t intervalCount = std::size_t{8} * work.threads;
        std::vector<std::size_t> workBefore{0};  // of each cut
        std::size_t done = 0;
        std::int64_t present = 0;
        for (std::size_t s = 0; s < tc.walk.size(); ++s) {
            const TreeWalkStep& step = tc.walk[s];
            if (present == 0 && s > cuts.back() && done * intervalCount >= total * cuts.size()) {
                cuts.push_back(s);
                workBefore.push_back(done);
            }
            done += stepWork(step);
            if (step.kind == TreeWalkStep::insert) present += step.hi - step.lo;
            if (step.kind == TreeWalkStep::remove) present -= step.hi - step.lo;
        }
        workBefore.push_back(total);
        // A piece of the pairs not empty of tips records every Fenwick node,
        // 32 bytes each: at most some tens of megabytes of them.
        constexpr std::size_t kRecordedBytes = std::size_t{64} << 20;
        std::size_t fullCuts = kRecordedBytes / (32 * (n + 1));
        const std::size_t pieceWork = total / work.threads + 1;
        for (std::size_t j = 0; j < cuts.size(); ++j) {
            const std::size_t intervalWork = workBefore[j + 1] - workBefore[j];
            const std::size_t pieces = std::min(cellCount, (intervalWork + pieceWork - 1) / pieceWork);
            cellGroups.push_back(std::max<std::size_t>(pieces, 1));
            std::size_t at = workBefore[j];
            const std::size_t end = j + 1 < cuts.size() ? cuts[j + 1] : tc.walk.size();
            for (std::size_t s = cuts[j], q = 1; s < end; ++s) {
                if (s > cuts[j] && fullCuts > 0 && q < pieces && (at - workBefore[j]) * pieces >= intervalWork * q) {
                    pieceCuts.push_back(s);
                    --fullCuts;
                    ++q;
                }
                at += stepWork(tc.walk[s]);
            }
            if (j + 1 < cuts.size()) pieceCuts.push_back(cuts[j + 1]);
        }
    } else {
        cellGroups.push_back(work.parallel() ? std::min<std::size_t>({4, cellCount, work.threads - 1}) : 1);
    }
    const std::size_t intervals = cuts.size();
    const std::size_t pieces = pieceCuts.size();
    cuts.push_back(tc.walk.size());
    pieceCuts.push_back(tc.walk.size());
    // The Fenwick nodes of the depths and of the present tips that are not
    // +0 at the start of each piece, found by passes side by side, one for
    // each level of the nodes (node k is of level countr_zero(k); a tip of
    // rank r passes one node of level l, the next multiple of 2^l above r,
    // when bit l of r is 0). Each node adds what the tips passing it add, in
    // the order of the walk, as one pass would; the node met last is held
    // aside, as the tips that follow each other often meet the same one.
    struct RecordedNode {
        std::uint32_t node;
        std::int32_t present;
        long double depths;
    };
    const auto levels = static_cast<std::size_t>(std::bit_width(n));
    const std::size_t levelGroups = pieces > 1 ? levels : 0;
    std::vector<std::vector<RecordedNode>> leftAtCut(pieces * levelGroups);  // by piece, then level
    const auto recordCuts = [&](const std::size_t level) {
        // The nodes of the level, k = (2i + 1) 2^level, at i.
        const std::size_t count = (n >> (level + 1)) + 1;
        std::vector<long double> presentDepth(count, 0.0L);
        std::vector<std::int32_t> present(count, 0);
        std::vector<std::uint32_t> touched;
        std::vector<char> isTouched(count, 0);
        std::size_t held = kNone;  // the node held aside, with its values
        long double heldDepth = 0;
        std::int32_t heldPresent = 0;
        const auto putBack = [&] {
            if (held == kNone) return;
            presentDepth[held] = heldDepth;
            present[held] = heldPresent;
            held = kNone;
        };
        for (std::size_t s = 0, j = 1; j < pieces; ++s) {
            if (s == pieceCuts[j]) {
                putBack();
                std::size_t kept = 0;
                for (const std::uint32_t i : touched) {
                    const long double v = presentDepth[i];
                    if (v != 0 || std::signbit(v) || present[i] != 0) {
                        leftAtCut[j * levelGroups + level].push_back(
                            {static_cast<std::uint32_t>((2 * std::size_t{i} + 1) << level), present[i], v});
                        touched[kept++] = i;
                    } else {
                        isTouched[i] = 0;
                    }
                }
                touched.resize(kept);
                if (++j == pieces) break;
            }
            const TreeWalkStep& step = tc.walk[s];
            if (step.kind == TreeWalkStep::meet) continue;
            const std::int32_t sign = step.kind == TreeWalkStep::insert ? 1 : -1;
            for (std::uint32_t p = step.lo; p < step.hi; ++p) {
                const std::size_t r = tc.rankAt[p];
                if ((r >> level) & 1) continue;
                const std::size_t k = ((r >> level) + 1) << level;
                if (k > n) continue;
                const std::size_t i = k >> (level + 1);
                if (i != held) {
                    putBack();
                    held = i;
                    heldDepth = presentDepth[i];
                    heldPresent = present[i];
                    if (!isTouched[i]) {
                        isTouched[i] = 1;
                        touched.push_back(static_cast<std::uint32_t>(i));
                    }
                }
                heldDepth += sign * static_cast<long double>(tc.depthAt[p]);
                heldPresent += sign;
            }
        }
    };

    // Where the runs of partners of every tip of every meeting end, found
    // once for both walks below, the meetings shared out among the threads
    // (the cuts recorded beside their first cells).
    // The meetings are taken in groups of about equal numbers of tips.
    std::vector<std::size_t> meetSteps;
    std::size_t metTips = 0;
    for (std::size_t s = 0; s < tc.walk.size(); ++s)
        if (tc.walk[s].kind == TreeWalkStep::meet) {
            meetSteps.push_back(s);
            metTips += tc.walk[s].hi - tc.walk[s].lo;
        }
    std::vector<std::size_t> meetGroups{0};  // group g: meetSteps[meetGroups[g]] .. before meetGroups[g + 1]
    {
        const std::size_t groups = work.parallel() ? std::size_t{8} * work.threads : 1;
        std::size_t tipsBefore = 0;
        for (std::size_t k = 0; k < meetSteps.size(); ++k) {
            if (k > meetGroups.back() && tipsBefore * groups >= metTips * meetGroups.size()) meetGroups.push_back(k);
            tipsBefore += tc.walk[meetSteps[k]].hi - tc.walk[meetSteps[k]].lo;
        }
        meetGroups.push_back(meetSteps.size());
    }
    const std::size_t meetGroupCount = meetGroups.size() - 1;
    TreeArray<std::uint32_t> runLow(tc.walkTips.size());          // by step and position: the first cell
    std::vector<std::size_t> runEnds(tc.walkTips.size() + 1, 0);  // where its ends start in `ends`
    runItems(work, levelGroups + meetGroupCount, [&](const std::size_t item) {
        if (item < levelGroups) {
            recordCuts(item);
            return;
        }
        const std::size_t g = item - levelGroups;
        for (std::size_t k = meetGroups[g]; k < meetGroups[g + 1]; ++k) {
            const TreeWalkStep& step = tc.walk[meetSteps[k]];
            const TreeMeeting& m = tc.meetings[step.meeting];
            const std::uint32_t childIndex = m.firstChild + step.child;
            for (std::uint32_t p = step.lo; p < step.hi; ++p) {
                const std::uint32_t low =
                    cellOf(tc.cells, pairDistance(tc.depthAt[p], tc.earlierLowest[childIndex], m.depth));
                const std::uint32_t high =
                    cellOf(tc.cells, pairDistance(tc.depthAt[p], tc.earlierHighest[childIndex], m.depth));
                runLow[step.tipsFrom + (p - step.lo)] = low;
                runEnds[step.tipsFrom + (p - step.lo) + 1] = high - low;
            }
        }
    });
    for (std::size_t k = 1; k < runEnds.size(); ++k) runEnds[k] += runEnds[k - 1];
    TreeArray<std::uint32_t> ends(runEnds.back());
    runItems(work, meetGroupCount, [&](const std::size_t g) {
        std::vector<std::uint32_t> ceiling;
        for (std::size_t k = meetGroups[g]; k < meetGroups[g + 1]; ++k) {
            const TreeWalkStep& step = tc.walk[meetSteps[k]];
            meetTips(tc, tc.meetings[step.meeting], step.child, tc.walkTips.data() + step.tipsFrom, ceiling,
                     [&](std::uint32_t p, std::uint32_t cell, std::uint32_t, std::uint32_t to) {
                         const std::size_t slot = step.tipsFrom + (p - step.lo);
                         if (runEnds[slot] + (cell - runLow[slot]) < runEnds[slot + 1])
                             ends[runEnds[slot] + (cell - runLow[slot])] = to;
                     });
        }
    });
    // run(position, cell, rankFrom, rankTo) for every run of the tip at p in `step`, as meetTips gives them.
    const auto storedRuns = [&](const TreeWalkStep& step, const std::uint32_t p, auto&& run) {
        const std::size_t slot = step.tipsFrom + (p - step.lo);
        std::uint32_t cell = runLow[slot];
        std::uint32_t from = 0;
        for (std::size_t e = runEnds[slot]; e < runEnds[slot + 1]; ++e, ++cell) {
            run(p, cell, from, ends[e]);
            from = ends[e];
        }
        run(p, cell, from, static_cast<std::uint32_t>(n));
    };

    // Each interval walked twice: once for the pairs and their distances,
    // whose sums round, in the order of the positions, each distance kept
    // to be added in the order of the walk; once for the partners of every
    // tip, whose counts do not round, in the order of the depths, which
    // keeps the Fenwick nodes met near each other. The work arrays are lent
    // to one piece at a time and left as they were found (the partners'
    // gains aside, which are only ever read as differences).
    // The pairs of each piece by cell; the sums of the distances of each
    // run of partners, for the tip of slot `slot` in cell c at
    // runEnds[slot] + slot + (c - runLow[slot]) less `distancesFrom` (a
    // round's first), as each tip has one run more than it has ends.
    std::vector<std::vector<std::uint64_t>> pairsOfPiece(pieces);
    TreeArray<long double> runDistances;
    std::size_t distancesFrom = 0;
    const auto distanceSlot = [&](const std::size_t slot) { return runEnds[slot] + slot - distancesFrom; };
    // The work arrays of the pieces and intervals walked at once: for the
    // pairs, present tips and their depths by rank; for the partners,
    // present tips by rank, the gains by rank and cell, and the interval's
    // counts by position and cell. All +0 between walks.
    const std::size_t slots = work.parallel() ? work.threads : 1;
    TreeArray<std::int32_t> pairsPresent;
    TreeArray<long double> pairsDepths;
    WorkLender pairsLender(slots);
    std::size_t widest = cellCount;  // cells in one walk of the partners
    std::size_t partnersSlot = 0;    // the size of one's work arrays
    bool alone = false;              // the walk whole: its partners counted into `counts` at once
    TreeArray<std::uint32_t> partnersWork;
    WorkLender partnersLender(slots);
    // Each number's arrays are cleared by the first to take it.
    std::vector<char> pairsCleared(slots, 0), partnersCleared(slots, 0);
    // A walk of the pairs in one piece adds each distance to its cell at once.
    const bool onePiece = pieces == 1;
    const auto countPairs = [&](const std::size_t j) {
        const LentWork lent(pairsLender);
        const std::size_t slot = lent.number;
        std::int32_t* const present = pairsPresent.data() + slot * (n + 1);
        long double* const presentDepth = pairsDepths.data() + slot * (n + 1);
        if (!pairsCleared[slot]) {
            std::fill(present, present + (n + 1), 0);
            std::fill(presentDepth, presentDepth + (n + 1), 0.0L);
            pairsCleared[slot] = 1;
        }
        const auto recorded = [&](auto&& each) {
            for (std::size_t g = 0; g < levelGroups; ++g)
                for (const RecordedNode& r : leftAtCut[j * levelGroups + g]) each(r);
        };
        recorded([&](const RecordedNode& r) {
            present[r.node] = r.present;
            presentDepth[r.node] = r.depths;
        });
        std::vector<std::uint64_t>& pairs = pairsOfPiece[j];
        pairs.assign(cellCount, 0);
        for (std::size_t s = pieceCuts[j]; s < pieceCuts[j + 1]; ++s) {
            const TreeWalkStep& step = tc.walk[s];
            if (step.kind == TreeWalkStep::meet) {
                const TreeMeeting& m = tc.meetings[step.meeting];
                const std::uint32_t childLo = tc.childLo[m.firstChild + step.child];
                const std::uint32_t before = childLo - m.lo;
                const long double depthsBefore = depthBefore[childLo] - depthBefore[m.lo];
                // A run starts where the one before it ends.
                std::int32_t below = 0;
                long double depthsBelow = 0;
                long double* distances = nullptr;
                const auto run = [&](std::uint32_t p, std::uint32_t cell, std::uint32_t from, std::uint32_t to) {
                    if (from == 0) {
                        below = 0;
                        depthsBelow = 0;
                    }
                    const std::int32_t upTo =
                        to == n ? static_cast<std::int32_t>(before) : fenwickBelow<std::int32_t>(present, to);
                    const long double depthsUpTo = to == n ? depthsBefore : fenwickBelow<long double>(presentDepth, to);
                    pairs[cell] += static_cast<std::uint64_t>(upTo - below);
                    const long double distance =
                        static_cast<long double>(upTo - below) * (tc.depthAt[p] - 2.0L * m.depth) +
                        (depthsUpTo - depthsBelow);
                    if (onePiece)
                        cellDistances[cell] += distance;
                    else
                        *distances++ = distance;
                    below = upTo;
                    depthsBelow = depthsUpTo;
                };
                for (std::uint32_t p = step.lo; p < step.hi; ++p) {
                    if (!onePiece) distances = runDistances.data() + distanceSlot(step.tipsFrom + (p - step.lo));
                    storedRuns(step, p, run);
                }
                continue;
            }
            const std::int32_t sign = step.kind == TreeWalkStep::insert ? 1 : -1;
            for (std::uint32_t p = step.lo; p < step.hi; ++p) {
                const long double value = sign * static_cast<long double>(tc.depthAt[p]);
                for (std::size_t k = tc.rankAt[p] + std::size_t{1}; k <= n; k += k & (~k + 1)) {
                    present[k] += sign;
                    presentDepth[k] += value;
                }
            }
        }
        // The nodes recorded and those the piece's tips pass are cleared.
        if (pieces > 1) {
            recorded([&](const RecordedNode& r) {
                present[r.node] = 0;
                presentDepth[r.node] = 0;
            });
            for (std::size_t s = pieceCuts[j]; s < pieceCuts[j + 1]; ++s) {
                const TreeWalkStep& step = tc.walk[s];
                if (step.kind == TreeWalkStep::meet) continue;
                for (std::uint32_t p = step.lo; p < step.hi; ++p)
                    for (std::size_t k = tc.rankAt[p] + std::size_t{1}; k <= n; k += k & (~k + 1)) {
                        present[k] = 0;
                        presentDepth[k] = 0;
                    }
            }
        }
    };
    // Present tips by rank; and, by rank and cell, the partners gained by
    // every present tip of a rank range, as differences: a tip takes what
    // was gained while it was present. A tip's partners of a meeting lie in
    // a cell from rank 0 (gained by every tip, counted once in
    // `gainedByAll`), then in the next cell from each rank where a cell
    // ends, to rank N. The gains are counted modulo 2^32: only their
    // differences over the time a tip is present are taken, and those are
    // small.
    // The partners of interval j in the cells `first` .. `last` - 1 alone,
    // with Fenwick nodes of those cells only, added to `counts` (by
    // position, then cell) as the interval ends, unless it is the only
    // walk, which counts there at once.
    TreeArray<std::int32_t> counts;
    const auto countPartners = [&](const std::size_t j, const std::uint32_t first, const std::uint32_t last) {
        const std::size_t width = last - first;
        const LentWork lent(partnersLender);
        const std::size_t slot = lent.number;
        std::uint32_t* const slotWork = partnersWork.data() + slot * partnersSlot;
        if (!partnersCleared[slot]) {
            std::fill(slotWork, slotWork + partnersSlot, 0u);
            partnersCleared[slot] = 1;
        }
        auto* const present = reinterpret_cast<std::int32_t*>(slotWork);
        std::uint32_t* const gainedAt = slotWork + (n + 1);
        std::int32_t* const own =
            alone ? counts.data() + first : reinterpret_cast<std::int32_t*>(slotWork + (n + 1) * (1 + widest));
        const std::size_t stride = alone ? cellCount : width;  // of `own`, by position
        std::vector<std::uint32_t> gainedByAll(width, 0);
        const auto cellEnds = [&](const std::uint32_t rank, const std::uint32_t cell) {
            const bool ending = cell >= first && cell < last;
            const bool next = cell + 1 >= first && cell + 1 < last;
            for (std::size_t k = rank + std::size_t{1}; k <= n; k += k & (~k + 1)) {
                if (ending) gainedAt[k * width + (cell - first)] -= 1;
                if (next) gainedAt[k * width + (cell + 1 - first)] += 1;
            }
        };
        std::vector<std::uint32_t> taken(width);
        const auto takeGained = [&](const std::uint32_t p, const std::int32_t sign) {
            std::uint32_t* __restrict__ sum = taken.data();
            for (std::size_t c = 0; c < width; ++c) sum[c] = gainedByAll[c];
            for (std::size_t k = tc.rankAt[p] + std::size_t{1}; k > 0; k &= k - 1) {
                const std::uint32_t* __restrict__ node = gainedAt + k * width;
                for (std::size_t c = 0; c < width; ++c) sum[c] += node[c];
            }
            std::int32_t* __restrict__ mine = own + p * stride;
            for (std::size_t c = 0; c < width; ++c)
                mine[c] = static_cast<std::int32_t>(static_cast<std::uint32_t>(mine[c]) +
                                                    static_cast<std::uint32_t>(sign) * sum[c]);
        };
        std::int64_t left = 0;  // tips present
        for (std::size_t s = cuts[j]; s < cuts[j + 1]; ++s) {
            const TreeWalkStep& step = tc.walk[s];
            const std::uint32_t* const sorted = tc.walkTips.data() + step.tipsFrom;
            if (step.kind == TreeWalkStep::meet) {
                const TreeMeeting& m = tc.meetings[step.meeting];
                const auto before = static_cast<std::int32_t>(tc.childLo[m.firstChild + step.child] - m.lo);
                std::int32_t below = 0;
                const auto run = [&](std::uint32_t p, std::uint32_t cell, std::uint32_t from, std::uint32_t to) {
                    if (from == 0) below = 0;
                    const bool mine = cell >= first && cell < last;
                    if (mine && from == 0) ++gainedByAll[cell - first];
                    if (to < n && cell + 1 >= first && cell < last) cellEnds(to, cell);
                    if (!mine) {
                        // Only the run's end is needed, for the next run.
                        if (to < n && cell + 1 >= first && cell + 1 < last)
                            below = fenwickBelow<std::int32_t>(present, to);
                        return;
                    }
                    const std::int32_t upTo = to == n ? before : fenwickBelow<std::int32_t>(present, to);
                    own[p * stride + (cell - first)] += upTo - below;
                    below = upTo;
                };
                for (std::uint32_t k = 0; k < step.hi - step.lo; ++k) storedRuns(step, sorted[k], run);
                continue;
            }
            const std::int32_t sign = step.kind == TreeWalkStep::insert ? 1 : -1;
            left += sign * std::int64_t{step.hi - step.lo};
            for (std::uint32_t k = 0; k < step.hi - step.lo; ++k) {
                for (std::size_t r = tc.rankAt[sorted[k]] + std::size_t{1}; r <= n; r += r & (~r + 1))
                    present[r] += sign;
                takeGained(sorted[k], -sign);
            }
        }
        if (left != 0) std::fill(present, present + (n + 1), 0);
        if (!alone) {
            // The tips that gained are those the interval inserts; each count is added once and cleared.
            for (std::size_t s = cuts[j]; s < cuts[j + 1]; ++s) {
                const TreeWalkStep& step = tc.walk[s];
                if (step.kind != TreeWalkStep::insert) continue;
                for (std::size_t p = step.lo; p < step.hi; ++p)
                    for (std::size_t c = 0; c < width; ++c) {
                        std::int32_t& mine = own[p * width + c];
                        if (mine == 0) continue;
                        std::atomic_ref<std::int32_t>(counts[p * cellCount + first + c])
                            .fetch_add(mine, std::memory_order_relaxed);
                        mine = 0;
                    }
            }
        }
    };
    // The walk's partner counts, by position and cell (none without a walk).
    if (!tc.walk.empty()) {
        counts.resize((n + 1) * cellCount);
        inPieces((n + 1) * cellCount, piecesOf((n + 1) * cellCount, work), work,
                 [&](const std::size_t from, const std::size_t to) {
                     std::fill(counts.begin() + static_cast<std::ptrdiff_t>(from),
                               counts.begin() + static_cast<std::ptrdiff_t>(to), 0);
                 });
        const std::size_t groupWidth = std::min(cellCount, cutWidth);
        const std::size_t leastGroups = cutWalk ? (cellCount + groupWidth - 1) / groupWidth : cellGroups[0];
        widest = (cellCount + leastGroups - 1) / leastGroups;
        alone = intervals == 1;
        partnersSlot = (n + 1) * (1 + widest + (alone ? 0 : widest));
        partnersWork.resize(slots * partnersSlot);
        pairsPresent.resize(pieces > 1 ? slots * (n + 1) : n + 1);
        pairsDepths.resize(pairsPresent.size());
        // The work as items, the largest first: a piece of the pairs (its
        // index), or an interval's partners of some cells.
        struct WalkItem {
            std::size_t work;
            std::size_t piece;  // or kNoPiece
            std::size_t interval;
            std::uint32_t first, last;
        };
        constexpr std::size_t kNoPiece = static_cast<std::size_t>(-1);
        const auto workOf = [&](const std::size_t from, const std::size_t to) {
            std::size_t sum = 0;
            for (std::size_t s = from; s < to; ++s) sum += stepWork(tc.walk[s]);
            return sum;
        };
        // The distances are added a round of intervals at a time, as many
        // intervals as keep those held within some tens of megabytes. The
        // steps of an interval hold consecutive slots, in the order of the
        // walk.
        constexpr std::size_t kDistancesBytes = std::size_t{64} << 20;
        const auto slotOfStep = [&](const std::size_t s) {
            return s < tc.walk.size() ? tc.walk[s].tipsFrom : tc.walkTips.size();
        };
        const std::size_t allDistances = runEnds.back() + tc.walkTips.size();
        const std::size_t rounds = std::min(intervals, allDistances * sizeof(long double) / kDistancesBytes + 1);
        std::size_t piece = 0;
        for (std::size_t round = 0; round < rounds; ++round) {
            const std::size_t from = intervals * round / rounds, to = intervals * (round + 1) / rounds;
            const std::size_t firstSlot = slotOfStep(cuts[from]), lastSlot = slotOfStep(cuts[to]);
            const std::size_t firstPiece = piece;
            std::vector<WalkItem> items;
            for (; piece < pieces && pieceCuts[piece] < cuts[to]; ++piece)
                items.push_back({workOf(pieceCuts[piece], pieceCuts[piece + 1]), piece, 0, 0, 0});
            for (std::size_t j = from; j < to; ++j) {
                const std::size_t groups = std::max(leastGroups, cellGroups[j]);
                const std::size_t intervalWork = workOf(cuts[j], cuts[j + 1]);
                for (std::size_t g = 0; g < groups; ++g)
                    items.push_back({intervalWork / groups, kNoPiece, j,
                                     static_cast<std::uint32_t>(cellCount * g / groups),
                                     static_cast<std::uint32_t>(cellCount * (g + 1) / groups)});
            }
            std::stable_sort(items.begin(), items.end(),
                             [](const WalkItem& a, const WalkItem& b) { return a.work > b.work; });
            distancesFrom = runEnds[firstSlot] + firstSlot;
            runDistances = {};
            if (!onePiece) runDistances.resize(distanceSlot(lastSlot));
            runItems(work, items.size(), [&](const std::size_t k) {
                const WalkItem& item = items[k];
                if (item.piece != kNoPiece)
                    countPairs(item.piece);
                else
                    countPartners(item.interval, item.first, item.last);
            });
            if (onePiece) {
                for (std::size_t c = 0; c < cellCount; ++c) cellPairs[c] += pairsOfPiece[0][c];
                continue;
            }
            runItems(work, cellCount, [&](const std::size_t c) {
                long double sum = cellDistances[c];
                for (std::size_t j = firstPiece; j < piece; ++j) cellPairs[c] += pairsOfPiece[j][c];
                for (std::size_t s = cuts[from]; s < cuts[to]; ++s) {
                    const TreeWalkStep& step = tc.walk[s];
                    if (step.kind != TreeWalkStep::meet) continue;
                    for (std::size_t slot = step.tipsFrom; slot < step.tipsFrom + (step.hi - step.lo); ++slot) {
                        const std::size_t tipEnds = runEnds[slot + 1] - runEnds[slot];
                        if (c >= runLow[slot] && c <= runLow[slot] + tipEnds)
                            sum += runDistances[distanceSlot(slot) + (c - runLow[slot])];
                    }
                }
                cellDistances[c] = sum;
            });
        }
        runDistances = {};
    }
    // The pairs in no class: below the first limit, above the last, or between falling limits.
    ClassSorting& sorting = tc.sorting;
    sorting.pairs = n * (n - 1) / 2;
    std::vector<char> inClass(cellCount, 0);
    for (std::size_t k = 0; k < classCount; ++k)
        for (std::uint32_t c = tc.firstCell[k]; c <= tc.lastCell[k]; ++c) inClass[c] = 1;
    if (classCount > 0) {
        const std::uint32_t firstEdge = edgeIndex(limits.compared.front());
        const std::uint32_t lastEdge = edgeIndex(limits.compared.back());
        for (std::uint32_t c = 0; c < cellCount; ++c) {
            if (inClass[c]) continue;
            sorting.inNoClass += cellPairs[c];
            if (c <= firstEdge)
                sorting.below += cellPairs[c];
            else if (c > lastEdge)
                sorting.above += cellPairs[c];
        }
    } else {
        sorting.inNoClass = sorting.pairs;
    }
    sorting.classes.resize(classCount);
    for (std::size_t k = 0; k < classCount; ++k) {
        DistanceClass& cls = sorting.classes[k];
        cls.lower = limits.bounds[k];
        cls.upper = limits.bounds[k + 1];
        std::uint64_t pairs = 0;
        long double distances = 0;
        for (std::uint32_t c = tc.firstCell[k]; c <= tc.lastCell[k] && c < cellCount; ++c) {
            pairs += cellPairs[c];
            distances += cellDistances[c];
        }
        cls.meanDistance = pairs == 0 ? std::numeric_limits<double>::quiet_NaN()
                                      : static_cast<double>(distances / static_cast<long double>(pairs));
        cls.pairs = static_cast<std::size_t>(pairs);
        cls.s0 = 2.0 * static_cast<double>(cls.pairs);
        cls.s1 = 4.0 * static_cast<double>(cls.pairs);
    }

    // The partners of every tip in every class, position by position: a
    // node whose parent meets in one cell gives each of its tips as many
    // partners in that cell as its parent has tips besides its own, from
    // its first position to its last. The positions are shared out in
    // pieces; each piece starts from the partners its earlier pieces leave,
    // so that all count alike; S2 is summed class by class in the order of
    // the positions, a block of them at a time.
    const auto nodeOfTip = [&](const std::size_t p) { return tree.tipNode[l.tipAt[p]]; };
    // Adds the partners gained at position p (by the nodes whose tips start
    // there) and takes those of the nodes whose tips end before it.
    const auto atPosition = [&](const std::size_t p, std::int64_t* const partners) {
        for (std::size_t u = nodeOfTip(p);;) {
            const std::size_t up = tree.parent[u];
            if (up == kNoParent) break;
            if (cellAbove[u] != kNone) partners[cellAbove[u]] += l.tips[up] - l.tips[u];
            if (l.lo[up] != p) break;
            u = up;
        }
        if (p == 0) return;
        for (std::size_t u = nodeOfTip(p - 1);;) {
            const std::size_t up = tree.parent[u];
            if (up == kNoParent) break;
            if (cellAbove[u] != kNone) partners[cellAbove[u]] -= l.tips[up] - l.tips[u];
            if (l.lo[up] + l.tips[up] != p) break;
            u = up;
        }
    };
    constexpr std::size_t kPositionsPerPiece = 2048;
    const std::size_t partnerPieces = (n + kPositionsPerPiece - 1) / kPositionsPerPiece;
    // Without threads the pieces run in order, each going on from the last.
    const bool inOrder = !work.parallel();
    std::vector<std::int64_t> startingPartners((inOrder ? 1 : partnerPieces + 1) * cellCount, 0);
    if (!inOrder) {
        runItems(work, partnerPieces, [&](const std::size_t piece) {
            std::int64_t* const partners = startingPartners.data() + (piece + 1) * cellCount;
            for (std::size_t p = piece * kPositionsPerPiece; p < std::min(n, (piece + 1) * kPositionsPerPiece); ++p)
                atPosition(p, partners);
        });
        for (std::size_t piece = 1; piece <= partnerPieces; ++piece)
            for (std::size_t c = 0; c < cellCount; ++c)
                startingPartners[piece * cellCount + c] += startingPartners[(piece - 1) * cellCount + c];
    }
    const std::size_t blockPieces = std::size_t{8} * std::max(work.threads, 1u);
    const std::size_t blockLength = blockPieces * kPositionsPerPiece;
    TreeArray<std::uint32_t> classPartners(classCount * std::min(n, blockLength));  // by class, then position
    const auto p0 = [&](const std::size_t piece) { return piece * kPositionsPerPiece; };
    const bool walked = !tc.walk.empty();
    std::vector<std::uint32_t> fromCell(classCount), toCell(classCount);  // the cells of each class
    for (std::size_t c = 0; c < classCount; ++c) {
        fromCell[c] = tc.firstCell[c];
        toCell[c] = std::max(fromCell[c], std::min(tc.lastCell[c] + 1, static_cast<std::uint32_t>(cellCount)));
    }
    std::vector<std::int64_t> most(classCount, 0);
    std::vector<double> s2(classCount, 0.0);
    for (std::size_t blockStart = 0; blockStart < n && classCount > 0; blockStart += blockLength) {
        const std::size_t firstPiece = blockStart / kPositionsPerPiece;
        const std::size_t length = std::min(blockLength, n - blockStart);
        runItems(work, std::min(blockPieces, partnerPieces - firstPiece), [&](const std::size_t k) {
            const std::size_t piece = firstPiece + k;
            const std::size_t from = inOrder ? 0 : piece * cellCount;
            std::vector<std::int64_t> partners(
                startingPartners.begin() + static_cast<std::ptrdiff_t>(from),
                startingPartners.begin() + static_cast<std::ptrdiff_t>(from + cellCount));
            std::vector<std::int64_t> inCell(cellCount);
            std::uint32_t* const out = classPartners.data() + (p0(piece) - blockStart);
            for (std::size_t p = p0(piece); p < std::min(n, p0(piece + 1)); ++p) {
                atPosition(p, partners.data());
                const std::int64_t* total = partners.data();
                if (walked) {
                    for (std::size_t cell = 0; cell < cellCount; ++cell)
                        inCell[cell] = partners[cell] + counts[p * cellCount + cell];
                    total = inCell.data();
                }
                for (std::size_t c = 0; c < classCount; ++c) {
                    std::int64_t r = 0;
                    for (std::uint32_t cell = fromCell[c]; cell < toCell[c]; ++cell) r += total[cell];
                    out[c * length + (p - p0(piece))] = static_cast<std::uint32_t>(r);
                }
            }
            if (inOrder) std::copy(partners.begin(), partners.end(), startingPartners.begin());
        });
        runItems(work, classCount, [&](const std::size_t c) {
            const std::uint32_t* const partners = classPartners.data() + c * length;
            std::size_t withPartner = 0;
            std::int64_t largest = most[c];
            double sum = s2[c];
            for (std::size_t p = 0; p < length; ++p) {
                const std::int64_t r = partners[p];
                if (r > 0) ++withPartner;
                largest = std::max(largest, r);
                sum += 4.0 * static_cast<double>(r) * static_cast<double>(r);
            }
            sorting.classes[c].speciesWithPartner += withPartner;
            most[c] = largest;
            s2[c] = sum;
        });
    }
    for (std::size_t k = 0; k < classCount; ++k) {
        tc.largestDegree.push_back(static_cast<std::size_t>(most[k]));
        sorting.classes[k].s2 = s2[k];
    }
    orderCellMeetings(tc, work);
    return tc;
}

namespace {

// The sums of `count` simulations in B lanes (the lanes beyond `count` hold
// zeros): every position's prefix sums, every Fenwick node and every cell's
// sums hold the B lanes side by side, so that one walk and one search for
// each run of partners serve them all.
template <std::size_t B>
void sumsInLanes(const TreeClasses& tc, const Deviations* deviations, const std::size_t count, TreeSumsWork& work,
                 std::vector<std::vector<double>>& sums) {
    const std::size_t n = tc.tips;
    const std::size_t cellCount = tc.cells.edges.size() + 1;
    work.prefix.resize((n + 1) * B);
    // Only a walk, for the nodes whose pairs spread over cells, uses the
    // Fenwick tree; on an ultrametric tree there is none.
    if (!tc.walk.empty()) work.fenwick.assign((n + 1) * B, 0);
    work.cellSums.assign(cellCount * B, ExactSum{});
    Wide* const prefix = work.prefix.data();
    Wide* const fenwick = work.fenwick.data();
    ExactSum* const cellSums = work.cellSums.data();
    for (std::size_t j = 0; j < B; ++j) prefix[j] = 0;
    for (std::size_t p = 0; p < n; ++p) {
        const std::uint32_t species = tc.speciesAt[p];
        for (std::size_t j = 0; j < B; ++j)
            prefix[(p + 1) * B + j] =
                prefix[p * B + j] + (j < count ? fixedPoint(deviations[j].z[species]) : std::int64_t{0});
    }
    // The fixed-point deviation of the tip at p in lane j.
    const auto fixedAt = [&](const std::size_t p, const std::size_t j) {
        return static_cast<std::int64_t>(prefix[(p + 1) * B + j] - prefix[p * B + j]);
    };
    const std::uint32_t* bounds = tc.cellMeetingBounds.data();
    for (const TreeCellMeeting& m : tc.cellMeetings) {
        ExactSum* const sum = cellSums + m.cell * B;
        const std::size_t first = bounds[0];
        for (std::uint32_t i = 1; i < m.children; ++i) {
            const std::size_t lo = bounds[i];
            const std::size_t hi = bounds[i + 1];
            for (std::size_t j = 0; j < B; ++j)
                addProduct(sum[j], prefix[hi * B + j] - prefix[lo * B + j], prefix[lo * B + j] - prefix[first * B + j]);
        }
        bounds += m.children + 1;
    }
    for (const TreeWalkStep& step : tc.walk) {
        if (step.kind == TreeWalkStep::meet) {
            const TreeMeeting& m = tc.meetings[step.meeting];
            const std::size_t childLo = tc.childLo[m.firstChild + step.child];
            Wide before[B];
            for (std::size_t j = 0; j < B; ++j) before[j] = prefix[childLo * B + j] - prefix[m.lo * B + j];
            Wide below[B];
            meetTips(tc, m, step.child, tc.walkTips.data() + step.tipsFrom, work.ceiling,
                     [&](std::uint32_t p, std::uint32_t cell, std::uint32_t from, std::uint32_t to) {
                if (from == 0)
                    for (std::size_t j = 0; j < B; ++j) below[j] = 0;
                Wide upTo[B];
                if (to == n) {
                    for (std::size_t j = 0; j < B; ++j) upTo[j] = before[j];
                } else {
                    for (std::size_t j = 0; j < B; ++j) upTo[j] = 0;
                    for (std::size_t k = to; k > 0; k &= k - 1)
                        for (std::size_t j = 0; j < B; ++j) upTo[j] += fenwick[k * B + j];
                }
                ExactSum* const sum = cellSums + cell * B;
                for (std::size_t j = 0; j < B; ++j) {
                    addProduct(sum[j], fixedAt(p, j), upTo[j] - below[j]);
                    below[j] = upTo[j];
                }
            });
            continue;
        }
        const bool insert = step.kind == TreeWalkStep::insert;
        for (const std::uint32_t* tip = tc.walkTips.data() + step.tipsFrom; tip != tc.walkTips.data() + step.tipsFrom + (step.hi - step.lo); ++tip) {
            const std::uint32_t p = *tip;
            Wide value[B];
            for (std::size_t j = 0; j < B; ++j) value[j] = insert ? fixedAt(p, j) : -fixedAt(p, j);
            for (std::size_t k = tc.rankAt[p] + std::size_t{1}; k <= n; k += k & (~k + 1))
                for (std::size_t j = 0; j < B; ++j) fenwick[k * B + j] += value[j];
        }
    }
    for (std::size_t j = 0; j < count; ++j) {
        sums[j].assign(tc.firstCell.size(), 0.0);
        for (std::size_t k = 0; k < tc.firstCell.size(); ++k) {
            ExactSum total;
            for (std::uint32_t c = tc.firstCell[k]; c <= tc.lastCell[k] && c < cellCount; ++c)
                addSum(total, cellSums[c * B + j]);
            sums[j][k] = toDouble(total, 2 * kFixedPointBits);
        }
    }
}

}  // namespace

std::vector<std::vector<double>> treeCrossProductSums(const TreeClasses& tc, const Deviations* deviations,
                                                      const std::size_t count, TreeSumsWork& work) {
    if (count > kTreeSimulationLanes) throw std::invalid_argument("more simulations than lanes");
    std::vector<std::vector<double>> sums(count);
    if (count == 0) return sums;
    if (count == 1)
        sumsInLanes<1>(tc, deviations, count, work, sums);
    else if (count == 2)
        sumsInLanes<2>(tc, deviations, count, work, sums);
    else if (count <= 4)
        sumsInLanes<4>(tc, deviations, count, work, sums);
    else
        sumsInLanes<8>(tc, deviations, count, work, sums);
    return sums;
}

std::vector<double> treeCrossProductSums(const TreeClasses& tc, const Deviations& deviations, TreeSumsWork& work) {
    return std::move(treeCrossProductSums(tc, &deviations, 1, work).front());
}

}  // namespace vardelm
