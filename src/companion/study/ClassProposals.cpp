#include "companion/study/ClassProposals.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "companion/study/DistanceClasses.h"
#include "core/RunError.h"
#include "text/NumberReply.h"

namespace vardelm {

namespace {

std::vector<Real> pairDistances(const std::vector<Real>& distances, const std::size_t n) {
    std::vector<Real> d;
    for (std::size_t a = 0; a + 1 < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) d.push_back(distances[a * n + b]);
    std::sort(d.begin(), d.end());
    return d;
}

// A typed first limit whose raised value does not exceed `shortest`.
Real firstTypedLimit(const Real shortest, const std::size_t limitCount) {
    const auto raised = [&](Real typed) { return adjustedLimits(std::vector<Real>(limitCount, typed))[0]; };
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

// A short number just above `longest`: three significant digits where they
// suffice.
Real limitAbove(const Real longest) {
    for (int digits = 3; digits <= 9; ++digits) {
        const double magnitude = std::max(std::fabs(static_cast<double>(longest)), 1e-30);
        const double scale = std::pow(10.0, std::floor(std::log10(magnitude)) - digits + 1);
        const Real above = static_cast<Real>(std::floor(static_cast<double>(longest) / scale) * scale + scale);
        if (above > longest) return above;
    }
    return std::nextafter(longest, INFINITY);
}

}  // namespace

std::vector<Real> proposeEqualPairs(const std::vector<Real>& distances, const std::size_t species,
                                    const std::size_t classes) {
    const std::vector<Real> d = pairDistances(distances, species);
    if (d.empty() || classes == 0) return {};
    const std::size_t p = d.size();
    std::vector<Real> limits;
    // The raise of the first limit depends on the count of limits; it is
    // settled once the interior limits are known.
    std::vector<Real> interior;
    for (std::size_t j = 1; j < classes; ++j) {
        const std::size_t target = (j * p + classes / 2) / classes;
        // The boundary nearest the target that does not split a tie.
        std::size_t best = 0;
        std::size_t bestDistance = p + 1;
        for (std::size_t t = 1; t < p; ++t) {
            if (!(d[t - 1] < d[t])) continue;
            const std::size_t gap = t > target ? t - target : target - t;
            if (gap < bestDistance) {
                bestDistance = gap;
                best = t;
            }
        }
        if (best == 0) break;
        if (interior.empty() || d[best] > interior.back()) interior.push_back(d[best]);
    }
    const std::size_t limitCount = interior.size() + 2;
    limits.push_back(firstTypedLimit(d.front(), limitCount));
    for (const Real limit : interior) limits.push_back(limit);
    limits.push_back(limitAbove(d.back()));
    return limits;
}

std::vector<Real> proposeEqualWidth(const std::vector<Real>& distances, const std::size_t species,
                                    const std::size_t classes) {
    const std::vector<Real> d = pairDistances(distances, species);
    if (d.empty() || classes == 0) return {};
    const std::size_t limitCount = classes + 1;
    std::vector<Real> typed(limitCount);
    typed[0] = firstTypedLimit(d.front(), limitCount);
    const Real low = adjustedLimits(std::vector<Real>(limitCount, typed[0]))[0];
    const Real high = limitAbove(d.back());
    const double width = (static_cast<double>(high) - static_cast<double>(low)) / static_cast<double>(classes);
    for (std::size_t j = 1; j < classes; ++j) {
        const Real limit = static_cast<Real>(static_cast<double>(low) + width * static_cast<double>(j));
        typed[j] = std::max(limit, typed[j - 1]);
    }
    typed[classes] = high;
    return typed;
}

std::string limitText(const Real value) {
    char text[64];
    const auto shortest = std::to_chars(text, text + sizeof text, value);
    std::string candidate(text, shortest.ptr);
    const std::optional<Real> back = parseNumberReply(candidate);
    if (back && *back == value) return candidate;
    // The double of the Real reads back exactly.
    const auto exact = std::to_chars(text, text + sizeof text, static_cast<double>(value));
    return std::string(text, exact.ptr);
}

std::vector<Real> parseLimitList(const std::string& text) {
    std::vector<Real> limits;
    std::size_t start = 0;
    for (std::size_t item = 1;; ++item) {
        const std::size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::string where = "limit " + std::to_string(item) + " (\"" + part + "\")";
        if (part.find_first_not_of(" \t") == std::string::npos)
            throw StudyError(StudyInputKind::limits, where + " is empty");
        std::optional<Real> limit;
        try {
            limit = parseNumberReply(part);
        } catch (const RunError& error) {
            throw StudyError(StudyInputKind::limits, where + ": " + std::string(failureMessage(error.number)));
        }
        if (!limit) throw StudyError(StudyInputKind::limits, where + " is not a number");
        limits.push_back(*limit);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return limits;
}

}  // namespace vardelm
