#include "companion/study/ClassProposals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "companion/study/ParallelSort.h"

namespace vardelm {

namespace {

// Blocks of rows or of values for the threads.
std::size_t blocksFor(const ParallelWork& work) { return work.parallel() ? 4 * std::size_t{work.threads} : 1; }

// The distances of all pairs, rising.
std::vector<double> pairDistances(const PairDistances& distances, const ParallelWork& work) {
    const std::size_t n = distances.species;
    std::vector<std::span<const double>> rows;
    for (std::size_t a = 0; a + 1 < n; ++a) rows.emplace_back(distances.row(a), n - 1 - a);
    return sortedInParallel(rows, work);
}

// The distinct distances, rising, with the count of pairs below each. Under
// vardelm's rules distances closer than a few times the tolerance of the
// limits count as one (the sums along the paths of a tree give distances
// that are equal in their digits a few units apart in the last places).
struct Distinct {
    std::vector<double> value;  // the first distance of each
    std::vector<double> last;   // the last distance of each
    std::vector<std::size_t> below;
};

Distinct distinctOf(const std::vector<double>& sorted, const RuleSet rules, const ParallelWork& work) {
    const double closeness = rules == RuleSet::vardelm ? 4 * kLimitTolerance : 0;
    // Whether a distance starts a group depends on it and the one before
    // alone: the starts are found in blocks side by side.
    const std::size_t count = sorted.size();
    const std::size_t blocks = blocksFor(work);
    std::vector<std::vector<std::size_t>> starts(blocks);
    runItems(work, blocks, [&](const std::size_t block) {
        for (std::size_t t = count * block / blocks; t < count * (block + 1) / blocks; ++t)
            if (t == 0 || sorted[t] - sorted[t - 1] > closeness * std::fabs(sorted[t])) starts[block].push_back(t);
    });
    Distinct u;
    for (const std::vector<std::size_t>& part : starts) u.below.insert(u.below.end(), part.begin(), part.end());
    const std::size_t groups = u.below.size();
    u.value.resize(groups);
    u.last.resize(groups);
    for (std::size_t g = 0; g < groups; ++g) {
        u.value[g] = sorted[u.below[g]];
        u.last[g] = sorted[(g + 1 < groups ? u.below[g + 1] : count) - 1];
    }
    return u;
}

// Half the tolerance of the limits at `x`: a limit this close to a distance
// counts as equal to it.
double nearby(const double x) { return 0.5 * kLimitTolerance * std::fabs(x); }

// A short limit that puts the distances of group i and above above it and
// those of group i - 1 below, by the comparison of vardelm's rules.
double ownLimitBefore(const Distinct& u, const std::size_t i) {
    const double below = u.last[i - 1];
    const double first = u.value[i];
    const double x = shortestWithin(below + 4 * nearby(below), first + nearby(first));
    return comparedLimit(x) > below && comparedLimit(x) <= first ? x : first;
}

// A short limit at `d` by the comparison of vardelm's rules.
double shortNear(const double d) { return shortestWithin(d - nearby(d), d + nearby(d)); }

// The K - 1 boundaries between K classes (K at most the distinct distances)
// as indices into the distinct distances: the pairs at and above the j-th
// boundary's distance go above it.
std::vector<std::size_t> boundaries(const Distinct& u, const std::size_t pairs, const std::size_t classes) {
    const std::size_t d = u.value.size();
    std::vector<std::size_t> chosen;
    std::size_t previous = 0;
    for (std::size_t j = 1; j < classes; ++j) {
        const double target = static_cast<double>(j) * static_cast<double>(pairs) / static_cast<double>(classes);
        const auto next = std::lower_bound(u.below.begin(), u.below.end(), target,
                                           [](std::size_t below, double t) { return static_cast<double>(below) < t; });
        std::size_t i = static_cast<std::size_t>(next - u.below.begin());
        if (i == d ||
            (i > 0 && target - static_cast<double>(u.below[i - 1]) <= static_cast<double>(u.below[i]) - target))
            i = i - 1;
        i = std::clamp(i, previous + 1, d - classes + j);
        chosen.push_back(i);
        previous = i;
    }
    return chosen;
}

double decimal(const double mantissa, const int exponent) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0fe%d", mantissa, exponent);
    return std::strtod(text, nullptr);
}

int decimalExponent(const double value) {
    return static_cast<int>(std::floor(std::log10(std::max(std::fabs(value), 1e-300))));
}

// A short Real above `longest`: three significant digits where they suffice.
Real realAbove(const Real longest) {
    for (int digits = 3; digits <= 9; ++digits) {
        const double magnitude = std::max(std::fabs(static_cast<double>(longest)), 1e-30);
        const double scale = std::pow(10.0, std::floor(std::log10(magnitude)) - digits + 1);
        const Real above = static_cast<Real>(std::floor(static_cast<double>(longest) / scale) * scale + scale);
        if (above > longest) return above;
    }
    return std::nextafter(longest, INFINITY);
}

// A typed first limit whose raised value does not exceed `shortest`.
Real firstTypedLimit(const Real shortest, const std::size_t limitCount) {
    const auto raised = [&](Real typed) {
        return static_cast<Real>(classicClassLimits(std::vector<Real>(limitCount, typed)).bounds[0]);
    };
    if (raised(0.0f) <= shortest) return 0.0f;
    const double step = 0.001 * static_cast<double>(limitCount);
    // Round down to a few significant digits, lowering until it fits.
    for (int digits = 1; digits <= 9; ++digits) {
        const double target = static_cast<double>(shortest) - step;
        const double scale = std::pow(10.0, std::floor(std::log10(std::max(std::fabs(target), 1e-30))) - digits + 1);
        const Real typed = static_cast<Real>(std::floor(target / scale) * scale);
        if (raised(typed) <= shortest) return typed;
    }
    Real typed = static_cast<Real>(static_cast<double>(shortest) - step);
    while (raised(typed) > shortest) typed = std::nextafter(typed, -INFINITY);
    return typed;
}

ClassProposal classicEqualPairs(const Distinct& u, const std::size_t pairs, const std::size_t asked) {
    const std::size_t classes = std::min(asked, u.value.size());
    const std::vector<std::size_t> chosen = boundaries(u, pairs, classes);
    ClassProposal p{{}, u.value.size()};
    p.limits.push_back(firstTypedLimit(static_cast<Real>(u.value.front()), classes + 1));
    for (const std::size_t i : chosen) p.limits.push_back(u.value[i]);
    p.limits.push_back(realAbove(static_cast<Real>(u.last.back())));
    return p;
}

ClassProposal ownEqualPairs(const Distinct& u, const std::size_t pairs, const std::size_t asked) {
    const std::size_t d = u.value.size();
    const std::size_t classes = std::min(asked, d);
    const std::vector<std::size_t> chosen = boundaries(u, pairs, classes);
    // The first limit at the shortest distance (the shortest decimal that
    // counts as equal to it), the last at the longest.
    const double shortest = u.value.front();
    const double first = comparedLimit(shortNear(shortest)) <= shortest ? shortNear(shortest) : shortest;
    ClassProposal p{{first}, d};
    for (const std::size_t i : chosen) p.limits.push_back(ownLimitBefore(u, i));
    const bool longestAlone = d == 1 || (!chosen.empty() && chosen.back() == d - 1);
    const double longest = u.last.back();
    const double last =
        shortNear(longest) + kLimitTolerance * std::fabs(shortNear(longest)) >= longest ? shortNear(longest) : longest;
    p.limits.push_back(longestAlone ? shortestAbove(longest) : last);
    return p;
}

}  // namespace

double shortestWithin(const double low, const double high) {
    const int top = decimalExponent(high);
    for (int digits = 1; digits <= 17; ++digits) {
        const int exponent = top - digits + 1;
        const double m = std::floor(high / std::pow(10.0, exponent));
        for (const double mantissa : {m + 1, m, m - 1}) {
            const double x = decimal(mantissa, exponent);
            if (low < x && x <= high) return x;
        }
    }
    return high;
}

double shortestAbove(const double value) {
    if (value == 0) return 1;
    // Above the distances that count as equal to `value`, and within a
    // hundredth of it.
    const double low = value + 4 * kLimitTolerance * std::fabs(value);
    const double high = value + 0.01 * std::fabs(value);
    const int top = decimalExponent(value);
    for (int digits = 1; digits <= 17; ++digits) {
        const int exponent = top - digits + 1;
        const double m = std::floor(value / std::pow(10.0, exponent));
        for (const double mantissa : {m + 1, m + 2}) {
            const double x = decimal(mantissa, exponent);
            if (x > low && x <= high) return x;
        }
    }
    return shortestWithin(low, high);
}

ClassProposal proposeEqualPairs(const std::vector<double>& distances, const std::size_t species,
                                const std::size_t classes, const RuleSet rules) {
    return proposeEqualPairs(squareDistances(distances, species), classes, rules, {});
}

ClassProposal proposeEqualWidth(const std::vector<double>& distances, const std::size_t species,
                                const std::size_t classes, const RuleSet rules) {
    return proposeEqualWidth(squareDistances(distances, species), classes, rules, {});
}

ClassProposal proposeEqualPairs(const PairDistances& distances, const std::size_t classes, const RuleSet rules,
                                const ParallelWork& work) {
    const std::vector<double> d = pairDistances(distances, work);
    if (d.empty() || classes == 0) return {};
    const Distinct u = distinctOf(d, rules, work);
    return rules == RuleSet::classic ? classicEqualPairs(u, d.size(), classes) : ownEqualPairs(u, d.size(), classes);
}

ClassProposal proposeEqualWidth(const PairDistances& distances, const std::size_t classes, const RuleSet rules,
                                const ParallelWork& work) {
    const std::vector<double> d = pairDistances(distances, work);
    if (d.empty() || classes == 0) return {};
    const std::size_t distinct = distinctOf(d, rules, work).value.size();
    ClassProposal p{{}, distinct};
    if (rules == RuleSet::vardelm) {
        const double low = d.front();
        const double high = d.back();
        if (distinct == 1) return {{low, shortestAbove(high)}, distinct};
        p.limits.push_back(low);
        for (std::size_t j = 1; j < classes; ++j)
            p.limits.push_back(low + (high - low) * static_cast<double>(j) / static_cast<double>(classes));
        p.limits.push_back(high);
        return p;
    }
    const std::size_t limitCount = classes + 1;
    std::vector<Real> typed(limitCount);
    typed[0] = firstTypedLimit(static_cast<Real>(d.front()), limitCount);
    const Real low = static_cast<Real>(classicClassLimits(std::vector<Real>(limitCount, typed[0])).bounds[0]);
    const Real high = realAbove(static_cast<Real>(d.back()));
    const double width = (static_cast<double>(high) - static_cast<double>(low)) / static_cast<double>(classes);
    for (std::size_t j = 1; j < classes; ++j) {
        const Real limit = static_cast<Real>(static_cast<double>(low) + width * static_cast<double>(j));
        typed[j] = std::max(limit, typed[j - 1]);
    }
    typed[classes] = high;
    for (const Real limit : typed) p.limits.push_back(limit);
    return p;
}

}  // namespace vardelm
