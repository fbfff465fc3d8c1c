/*
 * Decides which p-values of a set are significant once the number of tests is allowed for. That
 * number counts the p-values present, and the lists returned keep the positions of the input.
 */
#include "companion/study/MultipleTestCorrections.h"

#include <algorithm>
#include <numeric>

namespace vardelm {

std::vector<bool> holmRejections(const std::vector<std::optional<double>>& p, const double alpha) {
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < p.size(); ++k)
        if (p[k]) order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return *p[a] < *p[b]; });
    std::vector<bool> rejected(p.size(), false);
    const std::size_t tests = order.size();
    for (std::size_t j = 0; j < tests; ++j) {
        // With p = 0.01, 0.04, 0.03 and alpha = 0.05, 0.01 is below 0.05 / 3 and rejected; 0.03 is
        // not below 0.05 / 2, so the loop ends and 0.04 is kept too.
        if (!(*p[order[j]] < alpha / static_cast<double>(tests - j))) break;
        rejected[order[j]] = true;
    }
    return rejected;
}

std::vector<bool> bonferroniRejections(const std::vector<std::optional<double>>& p, const double alpha) {
    const auto tests = static_cast<double>(std::count_if(p.begin(), p.end(), [](const auto& v) { return bool(v); }));
    std::vector<bool> rejected(p.size(), false);
    // The division is reached only for a p that is present, so `tests` is at least 1 there.
    for (std::size_t k = 0; k < p.size(); ++k) rejected[k] = p[k] && *p[k] < alpha / tests;
    return rejected;
}

bool bonferroniSignificant(const std::vector<std::optional<double>>& p, const double alpha) {
    const auto tests = static_cast<double>(std::count_if(p.begin(), p.end(), [](const auto& v) { return bool(v); }));
    return std::any_of(p.begin(), p.end(), [&](const auto& v) { return v && *v < alpha / tests; });
}

}  // namespace vardelm
