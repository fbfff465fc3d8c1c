// The options that choose distance classes, shared by `classes` and
// `analyse`: the rule set (vardelm's own, or --classic) and the limits,
// given by --limits or proposed by --equal-pairs or --equal-width; and the
// report on standard error of the pairs that fall in no class and of empty
// classes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "companion/study/DistanceClasses.h"
#include "core/Arithmetic.h"
#include "core/ParallelWork.h"

namespace vardelm {

struct ClassChoice {
    std::string limits;  // as given
    std::size_t equalPairs = 0;
    std::size_t equalWidth = 0;
    bool classic = false;

    RuleSet rules() const { return classic ? RuleSet::classic : RuleSet::vardelm; }
};

// Adds --classic, and --limits, --equal-pairs and --equal-width, exactly one
// of them required.
void addClassOptions(CLI::App& command, ClassChoice& choice);

// The text on the two rule sets for the foot of a command's --help.
std::string classRulesHelp();

struct ChosenClasses {
    ClassLimits limits;          // as applied
    std::vector<Real> typed;     // under the classic rules, the limits as typed (empty otherwise)
    std::vector<double> listed;  // the limits as they are to be given again: as typed, or as applied
    std::string note;            // why a proposal has fewer classes than asked; empty when it has them all
};

// The distances as the rules compare them: under the classic rules rounded
// to Real, refused beyond its range.
std::vector<double> comparedDistances(const ClassChoice& choice, const std::vector<double>& distances);

// The classes from --limits, or proposed for `compared` (comparedDistances),
// on the threads of `work`.
ChosenClasses chooseClasses(const ClassChoice& choice, const PairDistances& compared, const ParallelWork& work);
ChosenClasses chooseClasses(const ClassChoice& choice, const std::vector<double>& compared, std::size_t species);

// Reports on standard error, after "vardelm COMMAND: ", how many pairs fall
// in no class (below the first limit and above the last) and every empty
// class by number and bounds; refuses a sorting whose every class is empty.
void reportSorting(const char* command, const ClassSorting& sorting, RuleSet rules);

}  // namespace vardelm
