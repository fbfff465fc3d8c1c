/*
 * Turns a comma-separated text into class limits, and a single limit back into text, under either
 * of two rule sets. parseLimitList cuts out the items and refuses blank ones, then hands each to
 * classicLimit or ownLimit according to the rules. Both return nothing for an item that is no
 * number, which parseLimitList reports with the item's position and text.
 */
#include "companion/study/LimitList.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "companion/study/NumberText.h"
#include "companion/study/StudyError.h"
#include "core/RunError.h"
#include "text/NumberReply.h"

namespace vardelm {

namespace {

std::optional<double> ownLimit(const std::string& item) {
    const std::size_t first = item.find_first_not_of(" \t");
    const std::size_t last = item.find_last_not_of(" \t");
    // Needs an item with a character other than a blank, which parseLimitList has checked:
    // otherwise `first` would be npos and substr would throw.
    const std::string_view text = std::string_view(item).substr(first, last - first + 1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so 1.5x fails the end check; it also
    // reads inf and nan, which isfinite refuses.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> classicLimit(const std::string& item, const std::string& where) {
    try {
        const std::optional<Real> limit = parseNumberReply(item);
        if (!limit) return std::nullopt;
        return static_cast<double>(*limit);
    } catch (const RunError& error) {
        throw StudyError(StudyInputKind::limits, where + ": " + std::string(failureMessage(error.number)));
    }
}

}  // namespace

std::vector<double> parseLimitList(const std::string& text, const RuleSet rules) {
    std::vector<double> limits;
    std::size_t start = 0;
    for (std::size_t item = 1;; ++item) {
        const std::size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::string where = "limit " + std::to_string(item) + " (\"" + part + "\")";
        if (part.find_first_not_of(" \t") == std::string::npos)
            throw StudyError(StudyInputKind::limits, where + " is empty");
        const std::optional<double> limit = rules == RuleSet::classic ? classicLimit(part, where) : ownLimit(part);
        if (!limit) throw StudyError(StudyInputKind::limits, where + " is not a number");
        limits.push_back(*limit);
        if (comma == std::string::npos) break;
        // After a trailing comma one more, empty item is read, so "1,2," fails at limit 3.
        start = comma + 1;
    }
    return limits;
}

std::string limitText(const double value, const RuleSet rules) {
    if (rules == RuleSet::vardelm) return doubleText(value);
    const Real real = static_cast<Real>(value);
    const std::string candidate = realText(real);
    const std::optional<Real> back = parseNumberReply(candidate);
    if (back && *back == real) return candidate;
    // The double of the Real reads back exactly.
    return doubleText(value);
}

}  // namespace vardelm
