/*
 * Condenses a study's rows into per-class spreads, rejection counts and sign patterns.
 * correlogramsOf comes first: it groups the rows by simulation and throws unless the classes run
 * from 1 without gaps and match throughout. The later steps rely on this when they take classes[c]
 * as class c + 1 with no bounds check. summariseStudy then gathers each class across the
 * correlograms and runs significanceOf for the normal p-values, and once more when permutation
 * p-values are present. significanceFor and rejectionsFor pick results out of the finished
 * summary.
 */
#include "companion/study/StudySummary.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "companion/study/CompensatedSum.h"
#include "companion/study/MultipleTestCorrections.h"
#include "companion/study/Quantile.h"
#include "companion/study/StudyError.h"

namespace vardelm {

namespace {

// +1 or -1 for the side of I - E(I), 0 when there is no side.
int sideOf(const StudyRow& row) {
    // I - E(I) decides when both are there, and z is the fallback for a row that lacks one of
    // them. I = 0.10 with E(I) = -0.02 gives 0.12, so the side is +1.
    if (row.moran.i && row.moran.expected) {
        const double d = *row.moran.i - *row.moran.expected;
        return d > 0 ? 1 : d < 0 ? -1 : 0;
    }
    if (row.moran.z) return *row.moran.z > 0 ? 1 : *row.moran.z < 0 ? -1 : 0;
    return 0;
}

char patternCharacter(const StudyRow& row) {
    if (!row.moran.i && !row.moran.z) return '.';
    const int side = sideOf(row);
    return side > 0 ? '+' : side < 0 ? '-' : '0';
}

// The caller has already decided that the row is rejected. A row with no side adds to neither
// count, so total() leaves it out.
void count(Rejections& r, const StudyRow& row) {
    const int side = sideOf(row);
    if (side > 0) ++r.positive;
    if (side < 0) ++r.negative;
}

}  // namespace

std::vector<Correlogram> correlogramsOf(std::vector<StudyRow> rows) {
    // Sorting by simulation and then by class brings the rows of one simulation together and puts
    // duplicates side by side, which lets the grouping loop look back at the last entry alone.
    std::sort(rows.begin(), rows.end(), [](const StudyRow& a, const StudyRow& b) {
        return a.simulation != b.simulation ? a.simulation < b.simulation : a.classNumber < b.classNumber;
    });
    std::vector<Correlogram> correlograms;
    // The rows are compared here before the next loop moves them away. With no rows the loop body,
    // and so front(), is not reached.
    for (const StudyRow& row : rows) {
        const StudyRow& first = rows.front();
        if (row.alternative != first.alternative)
            throw StudyError(StudyInputKind::results, "p-values of the alternatives " +
                                                          std::string(alternativeName(first.alternative)) + " and " +
                                                          std::string(alternativeName(row.alternative)) + " mixed");
        if (row.rules != first.rules)
            throw StudyError(StudyInputKind::results, "classes of the " + std::string(ruleSetName(first.rules)) +
                                                          " and the " + std::string(ruleSetName(row.rules)) +
                                                          " rules mixed");
    }
    for (StudyRow& row : rows) {
        if (correlograms.empty() || correlograms.back().simulation != row.simulation)
            correlograms.push_back({row.simulation, {}});
        Correlogram& current = correlograms.back();
        if (!current.classes.empty() && current.classes.back().classNumber == row.classNumber)
            throw StudyError(StudyInputKind::results, "simulation " + std::to_string(row.simulation) + ", class " +
                                                          std::to_string(row.classNumber) + " appears more than once");
        current.classes.push_back(std::move(row));
    }
    for (const Correlogram& c : correlograms) {
        const Correlogram& first = correlograms.front();
        bool same = c.classes.size() == first.classes.size();
        // The rows are sorted and free of duplicates by now, so position k must hold number k + 1:
        // classes 1, 2, 4 fail at k = 2, where 3 is expected.
        for (std::size_t k = 0; same && k < c.classes.size(); ++k) same = c.classes[k].classNumber == k + 1;
        if (!same)
            throw StudyError(StudyInputKind::results, "simulation " + std::to_string(c.simulation) +
                                                          " does not have classes 1 to " +
                                                          std::to_string(first.classes.size()) + " as simulation " +
                                                          std::to_string(first.simulation) + " has");
    }
    return correlograms;
}

Spread spreadOf(std::vector<double> values) {
    Spread s;
    s.count = values.size();
    if (values.empty()) return s;
    // Sorted values are added in the same order whatever the order of the simulations, so the sums
    // do not depend on it.
    std::sort(values.begin(), values.end());
    CompensatedSum sum;
    for (const double v : values) add(sum, v);
    s.mean = total(sum) / static_cast<double>(values.size());
    CompensatedSum squares;
    for (const double v : values) add(squares, (v - s.mean) * (v - s.mean));
    // For 1, 2, 3, 4 the mean is 2.5 and the squares add up to 5, so sd is the root of 5 / 3,
    // about 1.29. A single value would divide by 0 and keeps sd at 0.
    if (values.size() > 1) s.sd = std::sqrt(total(squares) / static_cast<double>(values.size() - 1));
    s.q025 = quantile(values, 0.025);
    s.q50 = quantile(values, 0.5);
    s.q975 = quantile(values, 0.975);
    return s;
}

Significance significanceOf(const std::vector<Correlogram>& correlograms, const double alpha, const PValueOf& pOf) {
    Significance s;
    const std::size_t k = correlograms.empty() ? 0 : correlograms.front().classes.size();
    s.uncorrected.resize(k);
    s.holm.resize(k);
    s.bonferroni.resize(k);
    std::vector<std::optional<double>> p(k);
    for (const Correlogram& correlogram : correlograms) {
        bool anyTested = false;
        for (std::size_t c = 0; c < k; ++c) {
            // p is reused for each correlogram and overwritten in full, empty values included, so
            // nothing carries over from the one before.
            p[c] = pOf(correlogram.classes[c]);
            if (!p[c]) continue;
            anyTested = true;
            ++s.uncorrected[c].tested;
            ++s.holm[c].tested;
            ++s.bonferroni[c].tested;
            if (*p[c] < alpha) count(s.uncorrected[c], correlogram.classes[c]);
        }
        const std::vector<bool> holm = holmRejections(p, alpha);
        const std::vector<bool> bonferroni = bonferroniRejections(p, alpha);
        for (std::size_t c = 0; c < k; ++c) {
            if (holm[c]) count(s.holm[c], correlogram.classes[c]);
            if (bonferroni[c]) count(s.bonferroni[c], correlogram.classes[c]);
        }
        // A correlogram without a p-value stays out of the denominator instead of counting as not
        // significant.
        if (anyTested) {
            ++s.correlogramsTested;
            if (bonferroniSignificant(p, alpha)) ++s.correlogramsSignificant;
        }
    }
    return s;
}

StudySummary summariseStudy(const std::vector<Correlogram>& correlograms, const double alpha) {
    StudySummary summary;
    summary.alpha = alpha;
    if (!correlograms.empty() && !correlograms.front().classes.empty())
        summary.alternative = correlograms.front().classes.front().alternative;
    summary.correlograms = correlograms.size();
    const std::size_t k = correlograms.empty() ? 0 : correlograms.front().classes.size();
    for (std::size_t c = 0; c < k; ++c) {
        ClassSummary cls;
        // Bounds and pair count come from the first correlogram alone, while expected and
        // meanDistance below come from the first row that holds one.
        const StudyRow& first = correlograms.front().classes[c];
        cls.classNumber = c + 1;
        cls.lower = first.lower;
        cls.upper = first.upper;
        cls.pairs = first.pairs;
        cls.simulations = correlograms.size();
        std::vector<double> i;
        std::vector<double> z;
        for (const Correlogram& correlogram : correlograms) {
            const StudyRow& row = correlogram.classes[c];
            if (row.moran.i) i.push_back(*row.moran.i);
            if (row.moran.z) z.push_back(*row.moran.z);
            if (row.moran.expected && !cls.expected) cls.expected = row.moran.expected;
            if (row.meanDistance && !cls.meanDistance) cls.meanDistance = row.meanDistance;
        }
        cls.i = spreadOf(std::move(i));
        cls.z = spreadOf(std::move(z));
        summary.classes.push_back(cls);
    }
    summary.normal = significanceOf(correlograms, alpha, [](const StudyRow& row) { return row.moran.p; });
    // permutation stays empty when no row has such a p-value, and the reports go by that to leave
    // its columns out.
    const bool permuted = std::any_of(correlograms.begin(), correlograms.end(), [](const Correlogram& correlogram) {
        return std::any_of(correlogram.classes.begin(), correlogram.classes.end(),
                           [](const StudyRow& row) { return row.permutationP.has_value(); });
    });
    if (permuted)
        summary.permutation = significanceOf(correlograms, alpha, [](const StudyRow& row) { return row.permutationP; });
    std::map<std::string, std::size_t> patterns;
    for (const Correlogram& correlogram : correlograms) {
        std::string pattern;
        for (const StudyRow& row : correlogram.classes) pattern += patternCharacter(row);
        ++patterns[pattern];
    }
    for (const auto& [pattern, n] : patterns) summary.patterns.push_back({pattern, n});
    // The map hands the patterns over in character order, and the stable sort keeps that order
    // among equal counts, so the output is repeatable: at 3 each, +-- comes before +0-.
    std::stable_sort(summary.patterns.begin(), summary.patterns.end(),
                     [](const SignPattern& a, const SignPattern& b) { return a.count > b.count; });
    return summary;
}

// The pointer leads into summary and is valid only as long as summary is.
const Significance* significanceFor(const StudySummary& summary, const PSource p) {
    if (p == PSource::normal) return &summary.normal;
    return summary.permutation ? &*summary.permutation : nullptr;
}

const std::vector<Rejections>& rejectionsFor(const Significance& significance, const Adjustment adjust) {
    return adjust == Adjustment::holm         ? significance.holm
           : adjust == Adjustment::bonferroni ? significance.bonferroni
                                              : significance.uncorrected;
}

}  // namespace vardelm
