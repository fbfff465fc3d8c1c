/*
 * Resolves a label through `translate` first, then as a 1-based position in `taxa`, and otherwise
 * returns it unchanged.
 */
#include "companion/tree/NameTables.h"

#include <algorithm>
#include <charconv>

namespace vardelm {

std::string NameTables::speciesOf(std::string label) const {
    if (translate.empty() && taxa.empty()) return label;
    if (const auto found = translate.find(label); found != translate.end()) return found->second;
    // A taxon itself named 2 keeps that name; otherwise 2 gives taxa[1], while 0 or an overflowing
    // number stays as written.
    if (!taxa.empty() && !taxaNames.contains(label) && !label.empty() &&
        std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::size_t number = 0;
        const auto [end, error] = std::from_chars(label.data(), label.data() + label.size(), number);
        if (error == std::errc() && end == label.data() + label.size() && number >= 1 && number <= taxa.size())
            return taxa[number - 1];
    }
    return label;
}

}  // namespace vardelm
