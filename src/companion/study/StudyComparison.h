// Several studies side by side (Brownian motion, Ornstein-Uhlenbeck, no
// signal, ...): each summarised on its own, checked to share their classes,
// and their power or type-I error per class by one chosen test, with the
// Wilson 95 % interval of each share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "companion/study/StudySummary.h"
#include "companion/study/TestChoice.h"
#include "companion/study/WilsonInterval.h"

namespace vardelm {

struct NamedStudy {
    std::string name;
    StudySummary summary;
};

// Throws StudyError naming both studies and the difference unless every
// study has the classes of the first: their count and bounds (limits that
// are not known on both sides are not compared), their alpha and the
// alternative of their p-values.
void checkSameClasses(const std::vector<NamedStudy>& studies);

struct NamedRows {
    std::string name;
    std::vector<StudyRow> rows;  // of one study, from one or several tables
};

struct StudiesSummary {
    std::vector<NamedStudy> studies;
    TestChoice choice;
};

// Each study's rows sorted into correlograms and summarised, the studies
// checked to share their classes and to hold the chosen p-values (by
// default the permutation ones where every study has them). Throws
// StudyError, naming the study, for rows that are not one study's or hold
// no simulation, and as checkSameClasses and checkTestAvailable do.
StudiesSummary summariseStudies(const std::vector<NamedRows>& studies, double alpha,
                                std::optional<PSource> p = std::nullopt, Adjustment adjust = Adjustment::none);

// Permutation p-values when every study holds them, else the normal ones.
PSource defaultPSource(const std::vector<NamedStudy>& studies);

// Throws StudyError naming the first study without permutation p-values
// when they are chosen.
void checkTestAvailable(const std::vector<NamedStudy>& studies, PSource p);

struct ShareSignificant {
    std::size_t tested = 0;
    std::size_t significant = 0;
    std::size_t positive = 0;
    std::size_t negative = 0;
    double share = 0;  // significant / tested; 0 when nothing was tested
    ProportionInterval interval;
};

ShareSignificant shareOf(std::size_t significant, std::size_t tested, std::size_t positive = 0,
                         std::size_t negative = 0);

// Per class of a study by the chosen test; the study must hold the p-values.
std::vector<ShareSignificant> classShares(const StudySummary& summary, const TestChoice& choice);

// The share of whole correlograms significant by Bonferroni's rule under the
// chosen p-values (Holm's rule decides the same; the adjustment is moot).
ShareSignificant correlogramShare(const StudySummary& summary, PSource p);

}  // namespace vardelm
