// Proposed class limits for the distances of a study: K classes holding
// about the same number of pairs, or K classes of equal width.
//
// Equal pairs: the limit between classes j and j + 1 is put where the count
// of pairs below it comes nearest to j P / K (P pairs), that is at the j/K
// quantile of the pair distances. Pairs at one distance always share a
// class, so a limit that would fall on the limit before it (two quantiles
// within one tie) moves to the next distance past the tie, and one that
// would leave too few distances for the classes after it moves back: K
// classes, none empty, whenever the pairs hold K distinct distances (under
// vardelm's rules the longest distance is then a class of its own and the
// last limit lies just above it), else as many classes as distinct
// distances. Equal width: K classes between the shortest and the longest
// distance (one when every pair is at the same distance).
//
// Under vardelm's rules the first limit is the shortest distance, the last
// the longest, and a limit between two distances the shortest decimal number
// that separates them, the first and the last as short as they can be while
// they count as equal to the distance (ClassRules.h); distances closer than
// four billionths count as one. Under the classic rules the limits are those
// to type: the first such that, raised, it does not exceed the shortest distance (it may be negative), the last a short
// number above the longest distance.
#pragma once

#include <cstddef>
#include <vector>

#include "companion/study/ClassRules.h"
#include "companion/study/DistanceClasses.h"
#include "core/ParallelWork.h"

namespace vardelm {

struct ClassProposal {
    std::vector<double> limits;  // vardelm's rules: as applied; classic: as typed, Reals
    std::size_t distinctDistances = 0;
};

// `distances` N by N, as the rules compare them (ClassRules.h). No limits
// when there is no pair or no class is asked for.
ClassProposal proposeEqualPairs(const std::vector<double>& distances, std::size_t species, std::size_t classes,
                                RuleSet rules);
ClassProposal proposeEqualWidth(const std::vector<double>& distances, std::size_t species, std::size_t classes,
                                RuleSet rules);
// The same from the pairs' distances, on the threads of `work`.
ClassProposal proposeEqualPairs(const PairDistances& distances, std::size_t classes, RuleSet rules,
                                const ParallelWork& work);
ClassProposal proposeEqualWidth(const PairDistances& distances, std::size_t classes, RuleSet rules,
                                const ParallelWork& work);

// The shortest decimal number x with low < x <= high (low < high), and a
// short one just above `value` (above the distances that count as equal to
// it, within a hundredth of it; 1 above 0).
double shortestWithin(double low, double high);
double shortestAbove(double value);

}  // namespace vardelm
