// The options that choose distance classes, shared by `classes` and
// `analyse`: --limits, or a proposal by --equal-pairs or --equal-width.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "core/Arithmetic.h"

namespace vardelm {

struct ClassChoice {
    std::string limits;  // as given
    std::size_t equalPairs = 0;
    std::size_t equalWidth = 0;
};

// Adds --limits and --equal-pairs (and --equal-width when `withEqualWidth`),
// exactly one of them required.
void addClassOptions(CLI::App& command, ClassChoice& choice, bool withEqualWidth);

// The limits as typed: parsed from --limits or proposed for `distances`.
std::vector<Real> typedLimits(const ClassChoice& choice, const std::vector<Real>& distances, std::size_t species);

}  // namespace vardelm
