// Corrections for the k tests of one correlogram. Holm's progressive
// correction: with the p-values sorted ascending, p(j) is rejected while
// p(j) < alpha / (k - j + 1), and every later one is kept once one is not.
// Bonferroni's rule for the whole correlogram: it is significant when any
// class has p < alpha / k. Both reject the whole correlogram exactly when
// the smallest p is below alpha / k.
#pragma once

#include <optional>
#include <vector>

namespace vardelm {

// Which of the tests Holm's correction rejects; a missing p is no test (it
// is not counted in k and never rejected).
std::vector<bool> holmRejections(const std::vector<std::optional<double>>& p, double alpha);

// Which of the tests Bonferroni's rule rejects: p < alpha / k.
std::vector<bool> bonferroniRejections(const std::vector<std::optional<double>>& p, double alpha);

bool bonferroniSignificant(const std::vector<std::optional<double>>& p, double alpha);

}  // namespace vardelm
