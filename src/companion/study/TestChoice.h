// The test behind a summary's shares, marks and decisions: which p-value of
// each class (the normal approximation's or the permutation test's) and how
// the classes of one correlogram are adjusted for their number (not at all,
// by Holm's progressive rule or by Bonferroni's), with the names the options
// and tables use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vardelm {

enum class PSource { normal, permutation };
enum class Adjustment { none, holm, bonferroni };

struct TestChoice {
    PSource p = PSource::permutation;
    Adjustment adjust = Adjustment::none;
};

inline constexpr std::string_view pSourceName(const PSource p) {
    return p == PSource::normal ? "normal" : "permutation";
}

inline constexpr std::string_view adjustmentName(const Adjustment a) {
    return a == Adjustment::holm ? "holm" : a == Adjustment::bonferroni ? "bonferroni" : "none";
}

inline std::optional<PSource> pSourceNamed(const std::string_view name) {
    for (const PSource p : {PSource::normal, PSource::permutation})
        if (name == pSourceName(p)) return p;
    return std::nullopt;
}

inline std::optional<Adjustment> adjustmentNamed(const std::string_view name) {
    for (const Adjustment a : {Adjustment::none, Adjustment::holm, Adjustment::bonferroni})
        if (name == adjustmentName(a)) return a;
    return std::nullopt;
}

// "permutation p < 0.05, Holm-adjusted across the classes" and the like,
// for headings and subtitles; `alpha` is written as given.
inline std::string testDescription(const TestChoice& choice, const std::string& alpha) {
    std::string text = std::string(pSourceName(choice.p)) + " p < " + alpha;
    if (choice.adjust == Adjustment::holm) text += ", Holm-adjusted across the classes";
    if (choice.adjust == Adjustment::bonferroni) text += ", Bonferroni-adjusted across the classes";
    if (choice.adjust == Adjustment::none) text += ", unadjusted";
    return text;
}

}  // namespace vardelm
