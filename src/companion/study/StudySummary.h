// The summary of a study across its simulations: per class the spread of I
// and z and how often the class is significant (positive and negative apart,
// uncorrected and after Holm's correction across the classes of each
// correlogram); per correlogram how often it is significant as a whole by
// Bonferroni's rule, and the commonest sign patterns of I - E(I).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "companion/study/StudyRow.h"
#include "companion/study/TestChoice.h"

namespace vardelm {

// One simulation's rows, in class order.
struct Correlogram {
    std::size_t simulation = 0;
    std::vector<StudyRow> classes;
};

// Sorts rows (from one or several tables) into correlograms by simulation
// number. Throws StudyError when a simulation and class appear twice, when
// the simulations do not all have the same classes, or when the rows differ
// in their alternative or rule set.
std::vector<Correlogram> correlogramsOf(std::vector<StudyRow> rows);

struct Spread {
    std::size_t count = 0;  // values present; the rest are 0 when it is 0
    double mean = 0;
    double sd = 0;  // with n - 1 in the denominator; 0 for a single value
    double q025 = 0;
    double q50 = 0;
    double q975 = 0;
};

Spread spreadOf(std::vector<double> values);

struct Rejections {
    std::size_t tested = 0;  // simulations with a p-value
    std::size_t positive = 0;
    std::size_t negative = 0;
    std::size_t total() const { return positive + negative; }
};

struct Significance {
    std::vector<Rejections> uncorrected;      // per class
    std::vector<Rejections> holm;             // per class
    std::vector<Rejections> bonferroni;       // per class: p < alpha / k of its correlogram
    std::size_t correlogramsTested = 0;       // with at least one p-value
    std::size_t correlogramsSignificant = 0;  // by Bonferroni (and Holm)
};

using PValueOf = std::function<std::optional<double>(const StudyRow&)>;

// The side of a rejection is the sign of I - E(I) (of z).
Significance significanceOf(const std::vector<Correlogram>& correlograms, double alpha, const PValueOf& pOf);

struct ClassSummary {
    std::size_t classNumber = 0;
    double lower = 0;  // NaN when not known
    double upper = 0;
    std::size_t pairs = 0;
    std::optional<double> meanDistance;  // of the class's pairs, when the rows hold it
    std::size_t simulations = 0;
    std::optional<double> expected;
    Spread i;
    Spread z;
};

struct SignPattern {
    std::string pattern;  // one character per class: + - 0, or . for no value
    std::size_t count = 0;
};

struct StudySummary {
    double alpha = 0.05;
    Alternative alternative = Alternative::twoSided;  // of the p-values
    std::size_t correlograms = 0;
    std::vector<ClassSummary> classes;
    Significance normal;                      // from the normal p-values
    std::optional<Significance> permutation;  // from the permutation p-values, when the rows hold them
    std::vector<SignPattern> patterns;        // commonest first
};

StudySummary summariseStudy(const std::vector<Correlogram>& correlograms, double alpha);

// The rejections by one kind of p-value: null for permutation p-values when
// the summary has none.
const Significance* significanceFor(const StudySummary& summary, PSource p);
// The per-class rejections of one adjustment across the classes.
const std::vector<Rejections>& rejectionsFor(const Significance& significance, Adjustment adjust);

}  // namespace vardelm
