/*
 * Turns the rows of several studies into summaries that may stand side by side, then into shares
 * of significant tests. summariseStudies summarises the studies one by one, settles which p-values
 * to use, and only then runs the two checks, so its result has passed both. The share functions
 * work on one finished summary; where the chosen p-values are absent they return an empty result
 * instead of throwing, so checkTestAvailable belongs before them.
 */
#include "companion/study/StudyComparison.h"

#include <algorithm>
#include <cmath>

#include "companion/study/NumberText.h"
#include "companion/study/StudyError.h"

namespace vardelm {

namespace {

std::string boundText(const double value) { return std::isnan(value) ? std::string("unknown") : doubleText(value); }

[[noreturn]] void differ(const NamedStudy& a, const NamedStudy& b, const std::string& what) {
    throw StudyError(StudyInputKind::results, "studies " + a.name + " and " + b.name + " cannot be compared: " + what);
}

// NaN equals nothing, itself included, so unknown bounds have to be let through before the
// comparison. Known bounds must be exactly equal; no tolerance is applied.
bool sameBound(const double a, const double b) { return std::isnan(a) || std::isnan(b) || a == b; }

}  // namespace

void checkSameClasses(const std::vector<NamedStudy>& studies) {
    if (studies.empty()) return;
    const NamedStudy& first = studies.front();
    for (const NamedStudy& other : studies) {
        const StudySummary& a = first.summary;
        const StudySummary& b = other.summary;
        // Comes before the loop, which indexes both lists by the first study's count.
        if (a.classes.size() != b.classes.size())
            differ(first, other,
                   std::to_string(a.classes.size()) + " classes in " + first.name + ", " +
                       std::to_string(b.classes.size()) + " in " + other.name);
        for (std::size_t c = 0; c < a.classes.size(); ++c) {
            const ClassSummary& x = a.classes[c];
            const ClassSummary& y = b.classes[c];
            if (!sameBound(x.lower, y.lower) || !sameBound(x.upper, y.upper))
                differ(first, other,
                       "class " + std::to_string(c + 1) + " has bounds " + boundText(x.lower) + " to " +
                           boundText(x.upper) + " in " + first.name + ", " + boundText(y.lower) + " to " +
                           boundText(y.upper) + " in " + other.name);
        }
        if (a.alternative != b.alternative)
            differ(first, other,
                   "alternative " + std::string(alternativeName(a.alternative)) + " in " + first.name + ", " +
                       std::string(alternativeName(b.alternative)) + " in " + other.name);
        if (a.alpha != b.alpha)
            differ(first, other,
                   "alpha " + doubleText(a.alpha) + " in " + first.name + ", " + doubleText(b.alpha) + " in " +
                       other.name);
    }
}

StudiesSummary summariseStudies(const std::vector<NamedRows>& studies, const double alpha,
                                const std::optional<PSource> p, const Adjustment adjust) {
    StudiesSummary result;
    for (const NamedRows& s : studies) {
        std::vector<Correlogram> correlograms;
        try {
            correlograms = correlogramsOf(s.rows);
        } catch (const StudyError& error) {
            // Thrown anew with the study's name in front, as an error from the rows alone cannot
            // tell which study it concerns; the kind of input is kept.
            throw StudyError(error.input, "study " + s.name + ": " + error.what());
        }
        if (correlograms.empty()) throw StudyError(StudyInputKind::results, "study " + s.name + " holds no simulation");
        result.studies.push_back({s.name, summariseStudy(correlograms, alpha)});
    }
    // The default is drawn from the finished summaries, so this has to follow the loop. A choice
    // made by the caller is taken as it stands and left to checkTestAvailable.
    result.choice = {p.value_or(defaultPSource(result.studies)), adjust};
    checkSameClasses(result.studies);
    checkTestAvailable(result.studies, result.choice.p);
    return result;
}

PSource defaultPSource(const std::vector<NamedStudy>& studies) {
    // all_of holds for an empty list, hence the separate test, which makes an empty list mean
    // normal. One study without permutation results is enough to move the whole set to normal, so
    // that the studies are judged by the same kind of p-value.
    const bool all = !studies.empty() && std::all_of(studies.begin(), studies.end(), [](const NamedStudy& s) {
        return s.summary.permutation.has_value();
    });
    return all ? PSource::permutation : PSource::normal;
}

void checkTestAvailable(const std::vector<NamedStudy>& studies, const PSource p) {
    for (const NamedStudy& s : studies)
        if (!significanceFor(s.summary, p))
            throw StudyError(StudyInputKind::results,
                             (studies.size() > 1 ? "study " + s.name + " holds" : std::string("the tables hold")) +
                                 " no permutation p-values (analyse with --permutations, or choose --p normal)");
}

ShareSignificant shareOf(const std::size_t significant, const std::size_t tested, const std::size_t positive,
                         const std::size_t negative) {
    ShareSignificant s;
    s.tested = tested;
    s.significant = significant;
    s.positive = positive;
    s.negative = negative;
    // Converted before dividing, as whole-number division would give 0 for 5 of 100 instead of
    // 0.05. With nothing tested the division is skipped and the share is 0.
    s.share = tested ? static_cast<double>(significant) / static_cast<double>(tested) : 0.0;
    s.interval = wilsonInterval(significant, tested);
    return s;
}

std::vector<ShareSignificant> classShares(const StudySummary& summary, const TestChoice& choice) {
    std::vector<ShareSignificant> shares;
    const Significance* significance = significanceFor(summary, choice.p);
    if (!significance) return shares;
    for (const Rejections& r : rejectionsFor(*significance, choice.adjust))
        shares.push_back(shareOf(r.total(), r.tested, r.positive, r.negative));
    return shares;
}

ShareSignificant correlogramShare(const StudySummary& summary, const PSource p) {
    const Significance* significance = significanceFor(summary, p);
    if (!significance) return {};
    // No counts by sign are passed, so positive and negative stay 0 here.
    return shareOf(significance->correlogramsSignificant, significance->correlogramsTested);
}

}  // namespace vardelm
