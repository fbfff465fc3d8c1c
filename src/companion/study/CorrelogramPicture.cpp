/*
 * Draws the correlograms of one or several studies, either as an SVG picture or as a plot of plain
 * characters. Both go through frameOf, which brings the summaries onto common axes; the drawing
 * code then maps its points, bounds and class positions to pixels or to character cells. What is
 * written later covers what was written before, in the SVG as in the character grid, so the order
 * of the drawing steps matters. Classes are matched by index across the studies, and the first
 * study's classes set the bounds and the labels under the axis.
 */
#include "companion/study/CorrelogramPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "companion/study/NumberText.h"
#include "companion/study/TextBoxes.h"

namespace vardelm {

namespace {

// One class of one study as drawn: x is its mean distance or its class number, low and high are
// the ends of the 2.5 to 97.5 % band. Where `present` is false the other numbers mean nothing and
// the point has to be skipped.
struct Point {
    double x = 0;
    double mean = 0;
    double low = 0;
    double high = 0;
    double share = 0;  // significant by the chosen test
    bool tested = false;
    bool present = false;  // the class has values of I
};

// Empty classes keep their place in `points`, so that an index here is also the index of the class
// in the summary.
struct Series {
    std::string name;
    std::vector<Point> points;  // one per class
};

// Points, bounds and classX share one unit, distances if `byDistance` holds and class numbers
// otherwise, so a single mapping of x serves them all. classX holds NaN for a class whose place is
// unknown, which its users must test for.
struct Frame {
    std::vector<Series> series;
    std::vector<double> bounds;  // x of the class bounds
    std::vector<double> classX;  // x of each class, for labels under the axis (also empty classes)
    std::optional<double> expected;
    double xMin = 0, xMax = 1, yMin = -1, yMax = 1;
    bool byDistance = false;
    bool distanceKnown = true;  // every class with values has its mean distance
};

// A step of 1, 2 or 5 times a power of ten giving about `count` ticks.
double tickStep(const double range, const int count) {
    // The step is the first of the round values not below range / count. A range of 1.24 and a
    // count of 6 give raw 0.207 and power 0.1; 0.1 and 0.2 fall short, so the step is 0.5. The
    // range must be above 0, as its logarithm is taken; frameOf sees to that.
    const double raw = range / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    // A fallback for when rounding in the logarithm leaves even 10 * power a trifle below raw.
    return 10 * power;
}

// `bands`: the y range holds the 2.5 to 97.5 % bands, not the means alone.
Frame frameOf(const std::vector<NamedStudy>& studies, const TestChoice& choice, const bool byClass,
              const bool bands = true) {
    Frame f;
    // front() needs at least one study; both drawing functions return early on an empty list.
    const std::vector<ClassSummary>& classes = studies.front().summary.classes;
    // One class with values but no mean distance, in whichever study, sends the whole picture back
    // to class numbers, as the two units cannot share an axis.
    for (const NamedStudy& s : studies)
        for (const ClassSummary& c : s.summary.classes)
            if (c.i.count > 0 && !c.meanDistance) f.distanceKnown = false;
    f.byDistance = !byClass && f.distanceKnown && !classes.empty();
    // Reversed infinities: the first value compared replaces both, and a range that nothing has
    // touched can be recognised further down.
    double low = INFINITY, high = -INFINITY;
    for (const NamedStudy& s : studies) {
        Series series{s.name, {}};
        const std::vector<ShareSignificant> shares = classShares(s.summary, choice);
        for (std::size_t k = 0; k < s.summary.classes.size(); ++k) {
            const ClassSummary& c = s.summary.classes[k];
            Point p;
            p.present = c.i.count > 0;
            // The 0 can only fall to an empty class, which is not drawn: `byDistance` requires a
            // mean distance of each class with values.
            p.x = f.byDistance ? c.meanDistance.value_or(0) : static_cast<double>(c.classNumber);
            p.mean = c.i.mean;
            p.low = c.i.q025;
            p.high = c.i.q975;
            if (k < shares.size()) p.share = shares[k].share, p.tested = shares[k].tested > 0;
            if (p.present) low = std::min(low, bands ? p.low : p.mean), high = std::max(high, bands ? p.high : p.mean);
            // One dashed line serves all studies, at the first expected value found.
            if (c.expected && !f.expected) f.expected = c.expected;
            series.points.push_back(p);
        }
        f.series.push_back(std::move(series));
    }
    // The line of E(I) must lie within the range even when it falls outside every band.
    if (f.expected) low = std::min(low, *f.expected), high = std::max(high, *f.expected);
    // Still reversed when no class has values and no E(I) is known; the axis then runs from -1 to
    // 1.
    if (!(low <= high)) low = -1, high = 1;
    // A flat range would have the mappings divide by zero. A lone value of 0.3 becomes -0.2 to
    // 0.8, and with the margins added below -0.28 to 0.96.
    if (high - low < 1e-9) low -= 0.5, high += 0.5;
    // Room above the bands for the share labels.
    f.yMin = low - (high - low) * 0.08;
    // Taken from `low` and `high`, not from the yMin just set, so that the upper margin is 16 % of
    // the bare range.
    f.yMax = high + (high - low) * 0.16;
    double xLow = INFINITY, xHigh = -INFINITY;
    for (const Series& s : f.series)
        for (const Point& p : s.points)
            if (p.present) xLow = std::min(xLow, p.x), xHigh = std::max(xHigh, p.x);
    // Along a distance axis the bounds of empty classes widen the range as well. Unknown bounds
    // are NaN and stay out, since sort needs values that can be put in order.
    if (f.byDistance) {
        for (const ClassSummary& c : classes)
            for (const double b : {c.lower, c.upper})
                if (!std::isnan(b)) f.bounds.push_back(b), xLow = std::min(xLow, b), xHigh = std::max(xHigh, b);
        std::sort(f.bounds.begin(), f.bounds.end());
        // Adjoining classes give their common bound twice; after the sort the copies are
        // neighbours, which is what unique needs to drop them.
        f.bounds.erase(std::unique(f.bounds.begin(), f.bounds.end()), f.bounds.end());
        for (std::size_t k = 0; k < classes.size(); ++k) {
            // The label goes to the mean distance of a study with values in this class, the last
            // such study if there are several. Failing that it goes midway between the bounds, at
            // 3 for a class from 2 to 4, and with unknown bounds x stays NaN.
            double x = NAN;
            for (const Series& s : f.series)
                if (s.points[k].present) x = s.points[k].x;
            if (std::isnan(x) && !std::isnan(classes[k].lower) && !std::isnan(classes[k].upper))
                x = (classes[k].lower + classes[k].upper) / 2;
            f.classX.push_back(x);
        }
    } else {
        // Each class is centred on its number with half a unit to either side: three classes span
        // 0.5 to 3.5, with bounds at 0.5, 1.5, 2.5 and 3.5.
        xLow = 0.5;
        xHigh = static_cast<double>(classes.size()) + 0.5;
        for (std::size_t k = 0; k <= classes.size(); ++k) f.bounds.push_back(static_cast<double>(k) + 0.5);
        for (std::size_t k = 0; k < classes.size(); ++k) f.classX.push_back(static_cast<double>(k + 1));
    }
    // Reached on a distance axis when no class has values and no bound is known: `distanceKnown`
    // is then still true, but nothing has set the range.
    if (!(xLow <= xHigh)) xLow = 0, xHigh = 1;
    if (xHigh - xLow < 1e-12) xLow -= 0.5, xHigh += 0.5;
    if (f.byDistance) {
        // Keeps what lies at the outermost bounds off the frame; a class axis already has its half
        // unit of room there.
        const double pad = (xHigh - xLow) * 0.02;
        xLow -= pad, xHigh += pad;
    }
    f.xMin = xLow;
    f.xMax = xHigh;
    return f;
}

// Up to six significant digits without trailing zeros. A tick reached by repeated adding can miss
// zero by a rounding error, say 2.8e-17, and a negative zero would print its sign; both come out
// as 0.
std::string number(const double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::fabs(value) < 1e-12 ? 0.0 : value);
    return text;
}

// For pixel coordinates: 123.456 becomes 123.5. Numbers meant for the reader go through number(),
// which keeps significant digits instead.
std::string at(const double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Names, titles and labels are free text and end up both between tags and inside attributes in
// double quotes, hence the quote in the list. Each character of the input is looked at once, so
// the & of an entity just written is not escaped again.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Rounded to whole percent, halves upwards: 0.125 reads 13%.
std::string percent(const double share) { return std::to_string(std::lround(100 * share)) + "%"; }

// The palette of Okabe and Ito, darkest first, so that the first studies
// also differ in grey; each study has its own dashes and mark besides.
const char* const kColours[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9", "#000000"};
// The empty pattern is a solid line. Seven colours, six patterns and four marks each run through a
// cycle of their own: the eighth study has the first colour again, but with the second pattern and
// the fourth mark. The three agree again only after 84 studies.
const char* const kDashes[] = {"", "8,4", "2,3", "10,3,2,3", "5,5", "1,2"};
constexpr std::size_t kMarks = 4;  // circle, square, triangle, diamond

const char* colourOf(const std::size_t s) { return kColours[s % std::size(kColours)]; }
std::string dashOf(const std::size_t s) {
    const std::string d = kDashes[s % std::size(kDashes)];
    return d.empty() ? std::string() : " stroke-dasharray=\"" + d + "\"";
}

// Draws the mark of study `s` centred on (x, y). `paint` holds the attributes common to the shapes
// and also closes the element, so each case supplies its outline alone. `extra` is written as it
// stands: it must begin with a blank and have its values escaped already. A hollow mark is painted
// white, not left unfilled, which hides the line passing behind it.
std::string mark(const std::size_t s, const double x, const double y, const bool filled, const std::string& extra) {
    const std::string paint = std::string(" fill=\"") + (filled ? colourOf(s) : "white") + "\" stroke=\"" +
                              colourOf(s) + "\" stroke-width=\"1.6\"" + extra + "/>\n";
    switch (s % kMarks) {
        case 0: return "<circle cx=\"" + at(x) + "\" cy=\"" + at(y) + "\" r=\"4.5\"" + paint;
        case 1: return "<rect x=\"" + at(x - 4) + "\" y=\"" + at(y - 4) + "\" width=\"8\" height=\"8\"" + paint;
        case 2:
            return "<path d=\"M" + at(x) + "," + at(y - 5.5) + " L" + at(x + 5) + "," + at(y + 3.5) + " L" + at(x - 5) +
                   "," + at(y + 3.5) + " Z\"" + paint;
        default:
            return "<path d=\"M" + at(x) + "," + at(y - 5.5) + " L" + at(x + 5) + "," + at(y) + " L" + at(x) + "," +
                   at(y + 5.5) + " L" + at(x - 5) + "," + at(y) + " Z\"" + paint;
    }
}

// y is the baseline of the text. `content` is escaped here and must come in raw, or its entities
// would show; `attributes` is written as it stands and must begin with a blank.
std::string text(const double x, const double y, const std::string& content, const std::string& attributes = "") {
    return "<text x=\"" + at(x) + "\" y=\"" + at(y) + "\"" + attributes + ">" + escaped(content) + "</text>\n";
}

// The font size at which `content` fits in `room`, at most `size`.
double fitting(const std::string& content, const double size, const double room) {
    // Takes the width to grow in proportion to the size: a title 850 wide at size 17 is set at 14
    // to fit 700. Below 6 the size is not reduced further.
    const double w = textWidth(content, size);
    return w <= room ? size : std::max(6.0, size * room / w);
}

// Runs of consecutive classes with values: the line and band break at an
// empty class.
std::vector<std::vector<std::size_t>> runsOf(const Series& s) {
    // Values in classes 0, 1 and 3 give the runs {0, 1} and {3}. A run is opened only when there
    // is a class to put in it, so none is empty and back() has a run to return.
    std::vector<std::vector<std::size_t>> runs;
    bool open = false;
    for (std::size_t k = 0; k < s.points.size(); ++k) {
        if (!s.points[k].present) {
            open = false;
            continue;
        }
        if (!open) runs.emplace_back();
        runs.back().push_back(k);
        open = true;
    }
    return runs;
}

// `sample` is finished markup, while `label` is raw text that text() escapes.
struct LegendEntry {
    std::string sample;  // drawn with its left edge at x 0, middle at y 0; moved by a transform
    std::string label;
};

}  // namespace

// Lays out the legend, derives the plot area from it, then writes the layers from back to front:
// grid, ticks and bounds, frame, bands, E(I), lines, share labels, marks, legend. The pair counts,
// the level and the alternative shown are those of the first study. Without studies the result is
// an empty string.
std::string correlogramSvg(const std::vector<NamedStudy>& studies, const TestChoice& choice,
                           const PictureOptions& options) {
    if (studies.empty()) return {};
    const Frame f = frameOf(studies, choice, options.byClass);
    const StudySummary& first = studies.front().summary;
    const double width = std::max(options.width, 320.0), height = std::max(options.height, 240.0);
    const double left = 74, right = 22, top = 62;

    // The legend first: its rows set the bottom margin.
    std::vector<LegendEntry> legend;
    for (std::size_t s = 0; s < f.series.size(); ++s)
        legend.push_back({"<line x1=\"0\" x2=\"30\" y1=\"0\" y2=\"0\" stroke=\"" + std::string(colourOf(s)) +
                              "\" stroke-width=\"2\"" + dashOf(s) + "/>\n" + mark(s, 15, 0, true, ""),
                          f.series[s].name});
    legend.push_back({"<rect x=\"0\" y=\"-6\" width=\"30\" height=\"12\" fill=\"#888888\" fill-opacity=\"0.25\"/>\n",
                      "2.5-97.5 % of I"});
    if (f.expected)
        legend.push_back(
            {"<line x1=\"0\" x2=\"30\" y1=\"0\" y2=\"0\" stroke=\"#555555\" stroke-width=\"1.2\" "
             "stroke-dasharray=\"3,3\"/>\n",
             "E(I)"});
    // Filled and hollow are explained with grey circles, as colour and shape already stand for the
    // study.
    legend.push_back(
        {"<circle cx=\"15\" cy=\"0\" r=\"4.5\" fill=\"#555555\" stroke=\"#555555\" stroke-width=\"1.6\"/>\n",
         "at least half significant"});
    legend.push_back({"<circle cx=\"15\" cy=\"0\" r=\"4.5\" fill=\"white\" stroke=\"#555555\" stroke-width=\"1.6\"/>\n",
                      "under half"});
    legend.push_back(
        {"<line x1=\"15\" x2=\"15\" y1=\"-6\" y2=\"6\" stroke=\"#777777\" stroke-width=\"1.2\"/>\n", "class bound"});
    const double legendSize = 12;
    std::vector<double> entryX;
    std::vector<int> entryRow;
    {
        // An entry takes 30 for its sample, a gap of 6, the label and 18 up to the next one. If it
        // would cross the right margin it starts a new row, unless it already stands at the left
        // edge, where moving on would merely leave an empty row behind.
        double x = left;
        int row = 0;
        for (const LegendEntry& e : legend) {
            const double w = 36 + textWidth(e.label, legendSize) + 18;
            if (x > left && x + w > width - right) x = left, ++row;
            entryX.push_back(x);
            entryRow.push_back(row);
            x += w;
        }
    }
    // Row numbers never fall from one entry to the next, so the last entry has the highest.
    const int legendRows = entryRow.empty() ? 0 : entryRow.back() + 1;
    // Offsets below the plot's lower edge: x numbers at 22, pair counts at 40 or, when crowded,
    // 52, then the axis label at 76, or at 46 without pair counts. With pairs and two legend rows
    // the bottom margin is 76 + 14 + 40 = 130.
    const double numbersBelow = 22, pairsBelow = 40;
    const double xLabelBelow = options.pairs ? 76 : 46;
    const double bottom = xLabelBelow + 14 + 20.0 * legendRows;
    // The plot keeps a height of 60 even when the legend rows would leave it less.
    const double plotW = width - left - right, plotH = std::max(60.0, height - top - bottom);
    const double plotBottom = top + plotH;
    // SVG's y grows downwards, so Y measures from yMax: yMax lands on `top` and yMin on
    // `plotBottom`. Both divisors are above zero because frameOf has widened flat ranges.
    const auto X = [&](double x) { return left + (x - f.xMin) / (f.xMax - f.xMin) * plotW; };
    const auto Y = [&](double y) { return top + (f.yMax - y) / (f.yMax - f.yMin) * plotH; };

    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" + number(height) +
           "\" viewBox=\"0 0 " + number(width) + " " + number(height) +
           "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"12\">\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + number(width) + "\" height=\"" + number(height) + "\" fill=\"white\"/>\n";
    std::string title = options.title;
    if (title.empty()) {
        title = "Moran's I correlogram";
        if (studies.size() == 1)
            title += " of " + std::to_string(first.correlograms) + " simulations";
        else {
            title += ":";
            for (std::size_t s = 0; s < studies.size(); ++s)
                title +=
                    (s ? ", " : " ") + studies[s].name + " (" + std::to_string(studies[s].summary.correlograms) + ")";
        }
    }
    // The level and the alternative are stated once for the whole picture, so the studies shown
    // together should agree in them.
    const std::string subtitle = "Labels: share of simulations significant by " +
                                 testDescription(choice, number(first.alpha)) + ", " +
                                 std::string(alternativeName(first.alternative));
    svg += text(width / 2, 26, title,
                " class=\"title\" text-anchor=\"middle\" font-weight=\"bold\" font-size=\"" +
                    number(fitting(title, 17, width - 20)) + "\"");
    svg += text(
        width / 2, 46, subtitle,
        " class=\"subtitle\" text-anchor=\"middle\" font-size=\"" + number(fitting(subtitle, 12, width - 20)) + "\"");

    // Grid, y ticks and their numbers.
    const double yStep = tickStep(f.yMax - f.yMin, 6);
    // Starts at the lowest multiple of the step within the range: from -0.28 to 0.96 with a step
    // of 0.5 the ticks are 0 and 0.5. The 1e-12 saves a last tick that repeated adding has pushed
    // just past the end.
    for (double y = std::ceil(f.yMin / yStep) * yStep; y <= f.yMax + 1e-12; y += yStep) {
        svg += "<line x1=\"" + at(left) + "\" x2=\"" + at(left + plotW) + "\" y1=\"" + at(Y(y)) + "\" y2=\"" +
               at(Y(y)) + "\" stroke=\"#e6e6e6\"/>\n";
        // The baseline lies 4 below the grid line, which centres the digits on it.
        svg += text(left - 7, Y(y) + 4, number(y), " class=\"tick\" text-anchor=\"end\"");
    }
    // x numbers, kept apart from each other.
    std::vector<Box> below;
    // Writes a label unless it comes too close to one already placed below the axis or leaves the
    // picture sideways, and returns whether it was written. Earlier labels win, so the order of
    // calls decides which ones survive a crowd. A refused label is not recorded and blocks
    // nothing.
    const auto belowAxis = [&](double x, double y, const std::string& content, const std::string& cls, double size) {
        const Box box = textBox(content, x, y, size);
        for (const Box& b : below)
            if (overlap(box, b, 3)) return false;
        if (box.left < 0 || box.right > width) return false;
        below.push_back(box);
        svg += text(x, y, content, " class=\"" + cls + "\" text-anchor=\"middle\" font-size=\"" + number(size) + "\"");
        return true;
    };
    if (f.byDistance) {
        const double xStep = tickStep(f.xMax - f.xMin, 8);
        for (double x = std::ceil(f.xMin / xStep) * xStep; x <= f.xMax + 1e-12; x += xStep) {
            svg += "<line x1=\"" + at(X(x)) + "\" x2=\"" + at(X(x)) + "\" y1=\"" + at(plotBottom) + "\" y2=\"" +
                   at(plotBottom + 4) + "\" stroke=\"black\"/>\n";
            // The result is ignored: where the number finds no room, its tick stays without one.
            belowAxis(X(x), plotBottom + numbersBelow, number(x), "tick", 12);
        }
    } else {
        for (std::size_t k = 0; k < f.classX.size(); ++k)
            belowAxis(X(f.classX[k]), plotBottom + numbersBelow, std::to_string(k + 1), "tick", 12);
    }
    // The class bounds, below the axis.
    for (const double b : f.bounds)
        svg += "<line class=\"bound\" x1=\"" + at(X(b)) + "\" x2=\"" + at(X(b)) + "\" y1=\"" + at(plotBottom) +
               "\" y2=\"" + at(plotBottom + 9) + "\" stroke=\"#777777\" stroke-width=\"1.2\"/>\n";
    if (options.pairs) {
        svg +=
            text(left - 7, plotBottom + pairsBelow, "pairs", " class=\"pairs\" text-anchor=\"end\" font-size=\"10\"");
        for (std::size_t k = 0; k < f.classX.size(); ++k) {
            // A NaN would be written into the coordinates as text.
            if (std::isnan(f.classX[k])) continue;
            const std::string n = std::to_string(first.classes[k].pairs);
            // In narrow classes a count that would touch its neighbour is tried once more 12
            // lower, and left out if that place is taken too.
            if (!belowAxis(X(f.classX[k]), plotBottom + pairsBelow, n, "pairs", 10))
                belowAxis(X(f.classX[k]), plotBottom + pairsBelow + 12, n, "pairs", 10);
        }
    }
    svg += "<rect class=\"frame\" x=\"" + at(left) + "\" y=\"" + at(top) + "\" width=\"" + at(plotW) + "\" height=\"" +
           at(plotH) + "\" fill=\"none\" stroke=\"black\"/>\n";
    std::string xLabel = options.xLabel;
    if (xLabel.empty())
        xLabel = f.byDistance       ? "Mean distance of the class's pairs"
                 : !f.distanceKnown ? "Distance class (the tables give no mean distance)"
                                    : "Distance class";
    std::string yLabel = options.yLabel.empty() ? std::string("Moran's I") : options.yLabel;
    svg +=
        text(left + plotW / 2, plotBottom + xLabelBelow, xLabel,
             " class=\"axis-label\" text-anchor=\"middle\" font-size=\"" + number(fitting(xLabel, 13, plotW)) + "\"");
    // Not through text(), which places by x and y: here translate moves the origin to the anchor,
    // so that the rotation turns the label about its own middle. Its length runs along the plot's
    // height, hence plotH as the room.
    svg += "<text class=\"axis-label\" transform=\"translate(20," + at(top + plotH / 2) +
           ") rotate(-90)\" text-anchor=\"middle\" font-size=\"" + number(fitting(yLabel, 13, plotH)) + "\">" +
           escaped(yLabel) + "</text>\n";

    // Bands, the expected value, the lines.
    for (std::size_t s = 0; s < f.series.size(); ++s)
        for (const std::vector<std::size_t>& run : runsOf(f.series[s])) {
            // The outline runs along the upper ends from left to right and back along the lower
            // ones. Inserting at the front puts `lower` in reverse order: two classes give high 1,
            // high 2, low 2, low 1. With the lower ends in rising order the polygon would cross
            // itself.
            std::string upper, lower;
            for (const std::size_t k : run) {
                const Point& p = f.series[s].points[k];
                upper += at(X(p.x)) + "," + at(Y(p.high)) + " ";
                lower.insert(0, at(X(p.x)) + "," + at(Y(p.low)) + " ");
            }
            // Fainter with several studies, since overlapping bands darken one another.
            svg += "<polygon class=\"band\" points=\"" + upper + lower + "\" fill=\"" + colourOf(s) +
                   "\" fill-opacity=\"" + (f.series.size() == 1 ? "0.25" : "0.12") + "\" stroke=\"" + colourOf(s) +
                   "\" stroke-opacity=\"0.35\" stroke-width=\"0.8\"/>\n";
        }
    if (f.expected)
        svg += "<line class=\"expected\" x1=\"" + at(left) + "\" x2=\"" + at(left + plotW) + "\" y1=\"" +
               at(Y(*f.expected)) + "\" y2=\"" + at(Y(*f.expected)) +
               "\" stroke=\"#555555\" stroke-width=\"1.2\" stroke-dasharray=\"3,3\"/>\n";
    // A second pass over the studies, after the last band is written, so that no study's band
    // covers another's line.
    for (std::size_t s = 0; s < f.series.size(); ++s)
        for (const std::vector<std::size_t>& run : runsOf(f.series[s])) {
            std::string points;
            for (const std::size_t k : run)
                points += at(X(f.series[s].points[k].x)) + "," + at(Y(f.series[s].points[k].mean)) + " ";
            svg += "<polyline class=\"line\" data-study=\"" + escaped(f.series[s].name) + "\" points=\"" + points +
                   "\" fill=\"none\" stroke=\"" + colourOf(s) + "\" stroke-width=\"2\"" + dashOf(s) + "/>\n";
        }

    // Share labels where they overlap no mark and no other label.
    std::vector<Box> taken;
    // The marks of all studies are entered before the first label is placed; otherwise the labels
    // of the first study could land on the marks of a later one.
    for (const Series& s : f.series)
        for (const Point& p : s.points)
            if (p.present) taken.push_back({X(p.x) - 6.5, Y(p.mean) - 6.5, X(p.x) + 6.5, Y(p.mean) + 6.5});
    const Box inner{left + 2, top + 2, left + plotW - 2, plotBottom - 2};
    const double labelSize = 11;
    std::string labels;
    for (std::size_t s = 0; s < f.series.size(); ++s)
        for (const Point& p : f.series[s].points) {
            if (!p.present || !p.tested) continue;
            const std::string label = percent(p.share);
            const double px = X(p.x), py = Y(p.mean);
            const double w = textWidth(label, labelSize);
            std::vector<Box> candidates;
            std::vector<std::pair<double, double>> anchors;  // of the candidates' middle and baseline
            // Fills both lists in step, so that the index firstFree returns into `candidates` also
            // finds the anchor.
            const auto add = [&](double x, double y) {
                anchors.emplace_back(x, y);
                candidates.push_back(textBox(label, x, y, labelSize));
            };
            // Eight rings of eight places, from 9 to 86 out: above, below, right, left, then the
            // four diagonals. As y is a baseline, the places below get an extra shift for the
            // height of the digits, and those beside the mark are lowered by 4 to stand level with
            // it.
            for (int ring = 0; ring < 8; ++ring) {
                const double d = 9 + 11.0 * ring;
                add(px, py - d);
                add(px, py + d + 8);
                add(px + w / 2 + d, py + 4);
                add(px - w / 2 - d, py + 4);
                add(px + w / 2 + d - 4, py - d + 2);
                add(px - w / 2 - d + 4, py - d + 2);
                add(px + w / 2 + d - 4, py + d + 6);
                add(px - w / 2 - d + 4, py + d + 6);
            }
            int chosen = firstFree(candidates, taken, inner, 1.5);
            // With no clear place left, a second search ignores marks and other labels and asks
            // only for a place inside the frame; a label that fails this too is left out.
            if (chosen < 0) chosen = firstFree(candidates, {}, inner, 0);
            if (chosen < 0) continue;
            const Box& box = candidates[static_cast<std::size_t>(chosen)];
            // Recorded so that the labels still to come keep clear of this one.
            taken.push_back(box);
            // A nearly opaque white ground keeps the label legible over bands and lines.
            labels += "<rect x=\"" + at(box.left - 1) + "\" y=\"" + at(box.top) + "\" width=\"" +
                      at(box.right - box.left + 2) + "\" height=\"" + at(box.bottom - box.top) +
                      "\" fill=\"white\" fill-opacity=\"0.8\"/>\n";
            labels += text(anchors[static_cast<std::size_t>(chosen)].first,
                           anchors[static_cast<std::size_t>(chosen)].second, label,
                           " class=\"share\" data-study=\"" + escaped(f.series[s].name) +
                               "\" text-anchor=\"middle\" font-size=\"11\" fill=\"" + colourOf(s) + "\"");
        }
    svg += labels;
    // Written after the labels, so that a label forced onto a mark does not hide it. A share of
    // exactly one half counts as filled, as the legend says; an untested class stays hollow and
    // has no label.
    for (std::size_t s = 0; s < f.series.size(); ++s)
        for (const Point& p : f.series[s].points)
            if (p.present)
                svg += mark(s, X(p.x), Y(p.mean), p.tested && p.share >= 0.5,
                            " class=\"point\" data-study=\"" + escaped(f.series[s].name) + "\"");

    // The legend.
    const double legendTop = plotBottom + xLabelBelow + 22;
    for (std::size_t e = 0; e < legend.size(); ++e) {
        const double y = legendTop + 20.0 * entryRow[e];
        // y is the baseline of the label; the sample is drawn around 0 and lifted by 4 to the
        // middle of the letters.
        svg += "<g transform=\"translate(" + at(entryX[e]) + "," + at(y - 4) + ")\">\n" + legend[e].sample + "</g>\n";
        svg += text(entryX[e] + 36, y, legend[e].label, " class=\"legend\"");
    }
    svg += "</svg>\n";
    return svg;
}

namespace {

// Labels under columns of a text plot: each on the first row where it
// overlaps no other label and keeps a space from it, centred on its column
// and kept inside the width.
std::vector<std::string> staggered(const std::vector<std::pair<int, std::string>>& labels, const int width) {
    // Labels are placed in the order given. "9" at column 5 takes the first row; "10" at column 6
    // would start right beside it, finds column 5 used and goes to the second row.
    std::vector<std::string> rows;
    std::vector<std::vector<bool>> used;
    for (const auto& [column, label] : labels) {
        const int size = static_cast<int>(label.size());
        // The inner max keeps the limits of clamp in order when a label is longer than the row; it
        // then starts at 0 and is cut off at the width.
        const int start = std::clamp(column - (size - 1) / 2, 0, std::max(0, width - size));
        std::size_t r = 0;
        for (;; ++r) {
            if (r == rows.size()) {
                rows.emplace_back(static_cast<std::size_t>(width), ' ');
                used.emplace_back(static_cast<std::size_t>(width), false);
            }
            bool free = true;
            // Looks one column beyond each end, which leaves at least one blank between labels.
            // The search ends because a newly opened row is free throughout.
            for (int c = std::max(0, start - 1); c < std::min(width, start + size + 1); ++c)
                free = free && !used[r][static_cast<std::size_t>(c)];
            if (free) break;
        }
        for (int c = 0; c < size && start + c < width; ++c) {
            rows[r][static_cast<std::size_t>(start + c)] = label[static_cast<std::size_t>(c)];
            used[r][static_cast<std::size_t>(start + c)] = true;
        }
    }
    return rows;
}

}  // namespace

// Fills a grid of characters, then prints it with the y numbers at its side and rows of class
// numbers and shares below. Expects a width of at least 1 and a height of at least 2, since the
// rows are spread over height - 1 steps.
std::string correlogramText(const std::vector<NamedStudy>& studies, const TestChoice& choice, const int width,
                            const int height) {
    if (studies.empty()) return {};
    // Bars are drawn for a single study only. With several, the y range is taken from the means
    // and E(I), which spreads the means over more rows.
    const Frame f = frameOf(studies, choice, false, studies.size() == 1);
    static const char kMarksText[] = "ox+*#@";
    const bool one = f.series.size() == 1;
    std::vector<std::string> grid(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), ' '));
    // The ends of the range fall on the first and the last column: with a width of 61, the middle
    // of the range is column 30.
    const auto column = [&](double x) {
        const double share = (x - f.xMin) / (f.xMax - f.xMin);
        return std::clamp(static_cast<int>(std::lround(share * (width - 1))), 0, width - 1);
    };
    // Row 0 is the top line, so the share is measured down from yMax.
    const auto row = [&](double y) {
        const double share = (f.yMax - y) / (f.yMax - f.yMin);
        return std::clamp(static_cast<int>(std::lround(share * (height - 1))), 0, height - 1);
    };
    const auto cell = [&](int r, int c) -> char& {
        return grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    };
    if (f.expected)
        for (char& ch : grid[static_cast<std::size_t>(row(*f.expected))]) ch = '-';
    for (std::size_t s = 0; s < f.series.size(); ++s)
        for (const Point& p : f.series[s].points) {
            if (!p.present) continue;
            const int x = column(p.x);
            // The high end has the smaller row number, so the loop runs downwards and fills at
            // least one cell even when both ends round to the same row.
            if (one)
                for (int r = row(p.high); r <= row(p.low); ++r) cell(r, x) = '|';
            char& m = cell(row(p.mean), x);
            // The size less 1 leaves out the terminating zero, which would otherwise count as a
            // seventh mark.
            const char own = kMarksText[s % (sizeof kMarksText - 1)];
            // Blanks, the E(I) line, bars and the study's own mark may be overwritten. Another
            // study's mark turns the cell into &, and since no study has & as its mark, it stays
            // so for those that follow.
            m = (m == ' ' || m == '-' || m == '|' || m == own) ? own : '&';
        }
    std::string text = "Moran's I, " + std::to_string(studies.front().summary.correlograms) + " simulations";
    if (one)
        text += ": o mean, | 2.5-97.5 %, - E(I)\n";
    else {
        text += " each:";
        for (std::size_t s = 0; s < f.series.size(); ++s)
            text += std::string(" ") + kMarksText[s % (sizeof kMarksText - 1)] + " " + f.series[s].name;
        text += ", & several, - E(I)\n";
    }
    char label[32];
    for (int r = 0; r < height; ++r) {
        // The inverse of `row`, so the numbers printed at the top, middle and bottom belong to the
        // rows they stand beside. Rows without a number get the same ten characters of margin, as
        // does the line under the plot.
        const double y = f.yMax - (f.yMax - f.yMin) * r / (height - 1);
        if (r == 0 || r == height - 1 || r == height / 2)
            std::snprintf(label, sizeof label, "%8.3f |", y);
        else
            std::snprintf(label, sizeof label, "%8s |", "");
        text += label + grid[static_cast<std::size_t>(r)] + "\n";
    }
    text += std::string(9, ' ') + "+" + std::string(static_cast<std::size_t>(width), '-') + "\n";
    // The row names: "class", then "% sig." or the study's name with it.
    std::vector<std::string> names = {"class"};
    for (const Series& s : f.series) names.push_back(one ? "% sig." : s.name + " % sig.");
    // Eight plus the two blanks that follow a name make the ten characters of the y margin, which
    // puts the labels right under their columns. A longer name widens all these rows alike, and
    // keeps the subtraction in `rowsOf` from going below zero.
    std::size_t nameWidth = 8;
    for (const std::string& n : names) nameWidth = std::max(nameWidth, n.size());
    // When labels are staggered over several rows, the name stands on the first and the others are
    // filled up with blanks.
    const auto rowsOf = [&](const std::string& name, const std::vector<std::pair<int, std::string>>& labels) {
        const std::vector<std::string> rows = staggered(labels, width);
        for (std::size_t r = 0; r < rows.size(); ++r)
            text += std::string(nameWidth - (r ? 0 : name.size()), ' ') + (r ? "" : name) + "  " + rows[r] + "\n";
    };
    std::vector<std::pair<int, std::string>> classes;
    for (std::size_t k = 0; k < f.classX.size(); ++k)
        if (!std::isnan(f.classX[k])) classes.emplace_back(column(f.classX[k]), std::to_string(k + 1));
    rowsOf(names[0], classes);
    for (std::size_t s = 0; s < f.series.size(); ++s) {
        std::vector<std::pair<int, std::string>> shares;
        for (std::size_t k = 0; k < f.classX.size(); ++k) {
            if (std::isnan(f.classX[k])) continue;
            // A class without values or without a test shows "-", so that it is not taken for 0 %.
            const Point& p = f.series[s].points[k];
            shares.emplace_back(column(f.classX[k]),
                                p.present && p.tested ? std::to_string(std::lround(100 * p.share)) : std::string("-"));
        }
        rowsOf(names[s + 1], shares);
    }
    // On a distance axis frameOf has sorted the bounds, so front and back are the lowest and the
    // highest.
    text += std::string(nameWidth + 2, ' ') +
            (f.byDistance && !f.bounds.empty() ? "at the mean distance of their pairs, classes from " +
                                                     number(f.bounds.front()) + " to " + number(f.bounds.back()) + "; "
                                               : std::string("at their number; ")) +
            "% significant by " + testDescription(choice, number(studies.front().summary.alpha)) + "\n";
    return text;
}

// Wraps the summary as a list of one study, because both the choice of p and the drawing work on
// lists. "study" is the name that appears in the legend; the p values are used without adjustment.
std::string correlogramSvg(const StudySummary& summary) {
    const std::vector<NamedStudy> one = {{"study", summary}};
    return correlogramSvg(one, {defaultPSource(one), Adjustment::none});
}

// The same wrapping for the text plot; being a single study, it is drawn with its 2.5 to 97.5 %
// bars.
std::string correlogramText(const StudySummary& summary, const int width, const int height) {
    const std::vector<NamedStudy> one = {{"study", summary}};
    return correlogramText(one, {defaultPSource(one), Adjustment::none}, width, height);
}

}  // namespace vardelm
