// Proposed class limits for a distance matrix, as they are typed (the first
// limit is raised by the usual rule afterwards): K classes holding about the
// same number of pairs, or K classes of equal width. Pairs at the same
// distance always fall into the same class. The first limit is 0 when that
// keeps the shortest distance in the first class, and the last lies just
// above the longest distance.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "companion/study/StudyError.h"
#include "core/Arithmetic.h"

namespace vardelm {

// `distances` N by N in Real. May give fewer than K classes when ties
// leave no room for more.
std::vector<Real> proposeEqualPairs(const std::vector<Real>& distances, std::size_t species, std::size_t classes);
std::vector<Real> proposeEqualWidth(const std::vector<Real>& distances, std::size_t species, std::size_t classes);

// The shortest text that the number syntax of a reply reads back as
// `value`.
std::string limitText(Real value);

// The typed limits as the dialogue reads a reply: a list separated by
// commas, each item a number by the reply rules. Throws StudyError with the
// reason naming the item on a malformed item.
std::vector<Real> parseLimitList(const std::string& text);

}  // namespace vardelm
