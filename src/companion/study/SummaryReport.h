// A study summary written out: as text for the terminal, and as a CSV table
// with one row per class and a last row ("all") for whole correlograms.
// Several studies are written one after the other, the CSV with a first
// column naming the study, and both end with the share significant by the
// chosen test with its Wilson 95 % interval (power, or type-I error for a
// study without signal); the CSV names the test in its p and adjust columns.
#pragma once

#include <string>

#include "companion/study/StudyComparison.h"
#include "companion/study/StudySummary.h"

namespace vardelm {

std::string summaryText(const StudySummary& summary);
std::string summaryCsv(const StudySummary& summary);

// The studies must share their classes (checkSameClasses) and hold the
// chosen p-values (checkTestAvailable).
std::string studiesText(const std::vector<NamedStudy>& studies, const TestChoice& choice);
std::string studiesCsv(const std::vector<NamedStudy>& studies, const TestChoice& choice);

}  // namespace vardelm
