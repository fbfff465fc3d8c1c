/*
 * Turns a list of limits into the ClassLimits that forEachClassOf searches: vardelm's builder
 * refuses a list that does not rise, the classic one takes it and notes the fall in `rising`.
 */
#include "companion/study/ClassRules.h"

#include <string>

#include "classic/stats/ClassLimits.h"
#include "companion/study/NumberText.h"
#include "companion/study/StudyError.h"

namespace vardelm {

ClassLimits ownClassLimits(const std::vector<double>& limits) {
    if (limits.size() < 2) throw StudyError(StudyInputKind::limits, "at least two limits are needed for one class");
    // The test is negated so that a NaN limit is refused too.
    for (std::size_t k = 1; k < limits.size(); ++k)
        if (!(limits[k] > limits[k - 1]))
            throw StudyError(StudyInputKind::limits, "limit " + std::to_string(k + 1) + " (" + doubleText(limits[k]) +
                                                         ") is not above limit " + std::to_string(k) + " (" +
                                                         doubleText(limits[k - 1]) + "): limits must rise");
    ClassLimits own{RuleSet::vardelm, limits, true, {}, 0};
    for (const double limit : limits) own.compared.push_back(comparedLimit(limit));
    // A last limit of 10 takes in distances up to 10.00000001.
    own.lastIncluded = limits.back() + kLimitTolerance * std::fabs(limits.back());
    return own;
}

ClassLimits classicClassLimits(const std::vector<Real>& typed) {
    ClassLimits limits{RuleSet::classic, {}, true, {}, 0};
    Real first = typed.empty() ? 0.0f : typed[0];
    // Repeated raises in single precision, not one product, since each step rounds: four limits
    // typed raise the first four times.
    for (std::size_t k = 0; k < typed.size(); ++k) first = raisedFirstLimit(first);
    for (std::size_t k = 0; k < typed.size(); ++k) limits.bounds.push_back(k == 0 ? first : typed[k]);
    // Equal neighbours still count as rising.
    for (std::size_t k = 1; k < limits.bounds.size(); ++k)
        limits.rising = limits.rising && limits.bounds[k] >= limits.bounds[k - 1];
    limits.compared = limits.bounds;
    return limits;
}

}  // namespace vardelm
