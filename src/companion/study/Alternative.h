// The alternative hypothesis of a test of Moran's I: positive or negative
// autocorrelation alike (two-sided), positive only (greater: I above E(I))
// or negative only (less), with the names the options and tables use.
#pragma once

#include <optional>
#include <string_view>

namespace vardelm {

enum class Alternative { twoSided, greater, less };

inline constexpr std::string_view alternativeName(const Alternative a) {
    return a == Alternative::greater ? "greater" : a == Alternative::less ? "less" : "two-sided";
}

inline std::optional<Alternative> alternativeNamed(const std::string_view name) {
    for (const Alternative a : {Alternative::twoSided, Alternative::greater, Alternative::less})
        if (name == alternativeName(a)) return a;
    return std::nullopt;
}

}  // namespace vardelm
