// Studies drawn as correlograms: each class at the mean distance of its
// pairs (or at its number) across, Moran's I up; per study the mean I with
// its 2.5 to 97.5 % band over the simulations, broken at empty classes, and
// each class marked by its share of simulations significant by the chosen
// test (a filled mark when at least half are), beside the expected value and
// the class bounds. As a standalone SVG (no scripts, no external fonts), in
// the colour-blind safe palette of Okabe and Ito with a line style and a
// mark of its own for each study, so that it reads in grey too; and as text
// for the terminal.
#pragma once

#include <string>
#include <vector>

#include "companion/study/StudyComparison.h"
#include "companion/study/StudySummary.h"

namespace vardelm {

struct PictureOptions {
    std::string title;   // empty: the default title
    std::string xLabel;  // empty: what the x axis shows
    std::string yLabel;  // empty: "Moran's I"
    double width = 760;
    double height = 480;
    bool byClass = false;  // classes at their number, not at their mean distance
    bool pairs = false;    // the pair count of each class under the axis
};

// The studies must share their classes and hold the chosen p-values.
std::string correlogramSvg(const std::vector<NamedStudy>& studies, const TestChoice& choice,
                           const PictureOptions& options = {});

// `width` and `height` in characters of the plotting area.
std::string correlogramText(const std::vector<NamedStudy>& studies, const TestChoice& choice, int width = 64,
                            int height = 16);

// One study by its default test (permutation p-values where it holds them,
// unadjusted).
std::string correlogramSvg(const StudySummary& summary);
std::string correlogramText(const StudySummary& summary, int width = 64, int height = 16);

}  // namespace vardelm
