// The two rule sets by which species pairs are sorted into distance classes,
// and the one function that finds the classes of a pair's distance under
// either, which every way of sorting pairs goes through.
//
// vardelm's own rules: limits L1 < L2 < ... < LK+1 rising strictly, taken as
// given; class k holds the pairs with Lk <= d < Lk+1, the last class also
// those at d = LK+1, so every pair with L1 <= d <= LK+1 is in exactly one
// class. Distances and limits are doubles. A distance that differs from a
// limit by at most a billionth of the limit counts as equal to it: trees are
// commonly written with ten significant digits of branch length, and the
// sums along a path then miss a node's exact height by some units of the
// eleventh digit, which would put the pairs across the root just above a
// last limit of twice the tree's height.
//
// The classic rules, those of the classic program's result files: distances
// and limits in single precision (Real), the first limit raised by 0.001
// once for every limit typed, class k holding Lk <= d < Lk+1 in Real
// comparisons, the last limit excluded too. Limits may fall; a pair may then
// be in several classes or between classes in none.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/Arithmetic.h"

namespace vardelm {

enum class RuleSet { vardelm, classic };

// How far a distance may lie from a limit under vardelm's rules and still
// count as equal to it, relative to the limit.
inline constexpr double kLimitTolerance = 1e-9;

// A limit as vardelm's rules compare a distance with it: lowered by the tolerance.
inline double comparedLimit(const double limit) { return limit - kLimitTolerance * std::fabs(limit); }

inline constexpr std::string_view ruleSetName(const RuleSet rules) {
    return rules == RuleSet::classic ? "classic" : "vardelm";
}

// The limits of a study's classes as the rules apply them.
struct ClassLimits {
    RuleSet rules = RuleSet::vardelm;
    std::vector<double> bounds;  // L1 .. LK+1 as applied (Reals under the classic rules)
    bool rising = true;          // no limit below the one before: each pair in one class at most
    // The bounds as the distances are compared with them: each lowered by the
    // tolerance, and the last included up to its value plus the tolerance
    // (vardelm's rules); the bounds themselves under the classic rules.
    std::vector<double> compared;
    double lastIncluded = 0;

    std::size_t classes() const { return bounds.size() < 2 ? 0 : bounds.size() - 1; }
};

// vardelm's own limits; throws StudyError naming the first limit that does
// not rise above the one before, or fewer than two limits.
ClassLimits ownClassLimits(const std::vector<double>& limits);

// The classic limits from the limits as typed: the first raised.
ClassLimits classicClassLimits(const std::vector<Real>& typed);

// A distance as the rules compare it: the double itself, or rounded to Real
// (to an infinity beyond the Real range, in no class).
inline double comparedDistance(const RuleSet rules, const double d) {
    if (rules == RuleSet::vardelm) return d;
    constexpr double kRealOverflow = 0x1.ffffffp+127;  // from here on a Real rounds to infinity
    if (!(std::fabs(d) < kRealOverflow)) return std::isnan(d) ? d : std::copysign(INFINITY, d);
    return static_cast<double>(static_cast<Real>(d));
}

// Calls `into(k)` for every class k (from 0) that holds a pair at distance
// `d`, in rising order: at most once unless classic limits fall.
template <class Into>
void forEachClassOf(const ClassLimits& limits, const double d, Into&& into) {
    const std::vector<double>& b = limits.bounds;
    const std::size_t classes = limits.classes();
    if (classes == 0) return;
    const double x = comparedDistance(limits.rules, d);
    if (!limits.rising) {
        for (std::size_t k = 0; k < classes; ++k)
            if (b[k] <= x && x < b[k + 1]) into(k);
        return;
    }
    const std::vector<double>& c = limits.compared;
    if (limits.rules == RuleSet::vardelm) {
        if (!(x <= limits.lastIncluded)) return;
        if (x >= c.back()) {
            into(classes - 1);
            return;
        }
    }
    // The last limit not above x; equal limits leave the classes between them empty.
    const auto above = std::upper_bound(c.begin(), c.end(), x);
    if (above == c.begin() || above == c.end()) return;
    into(static_cast<std::size_t>(above - c.begin()) - 1);
}

}  // namespace vardelm
