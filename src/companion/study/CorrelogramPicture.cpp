#include "companion/study/CorrelogramPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace vardelm {

namespace {

struct Point {
    double x = 0;
    double mean = 0;
    double low = 0;
    double high = 0;
    double significant = 0;  // share
    bool present = false;
};

struct Frame {
    std::vector<Point> points;
    std::optional<double> expected;
    double xMin = 0, xMax = 1, yMin = -1, yMax = 1;
    bool byDistance = false;
};

// A step of 1, 2 or 5 times a power of ten giving about `count` ticks.
double tickStep(const double range, const int count) {
    const double raw = range / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    return 10 * power;
}

Frame frameOf(const StudySummary& s) {
    Frame f;
    f.byDistance = !s.classes.empty();
    for (const ClassSummary& c : s.classes)
        f.byDistance = f.byDistance && !std::isnan(c.lower) && !std::isnan(c.upper) && c.lower < c.upper;
    double low = INFINITY, high = -INFINITY;
    for (std::size_t k = 0; k < s.classes.size(); ++k) {
        const ClassSummary& c = s.classes[k];
        Point p;
        p.x = f.byDistance ? (static_cast<double>(c.lower) + static_cast<double>(c.upper)) / 2
                           : static_cast<double>(c.classNumber);
        p.present = c.i.count > 0;
        p.mean = c.i.mean;
        p.low = c.i.q025;
        p.high = c.i.q975;
        const Rejections& r = s.normal.uncorrected[k];
        p.significant = r.tested ? static_cast<double>(r.total()) / static_cast<double>(r.tested) : 0;
        if (p.present) {
            low = std::min(low, p.low);
            high = std::max(high, p.high);
        }
        if (c.expected && !f.expected) f.expected = c.expected;
        f.points.push_back(p);
    }
    if (f.expected) {
        low = std::min(low, *f.expected);
        high = std::max(high, *f.expected);
    }
    if (!(low <= high)) low = -1, high = 1;
    if (high - low < 1e-9) low -= 0.5, high += 0.5;
    const double margin = (high - low) * 0.08;
    f.yMin = low - margin;
    f.yMax = high + margin;
    double xLow = INFINITY, xHigh = -INFINITY;
    for (const Point& p : f.points) xLow = std::min(xLow, p.x), xHigh = std::max(xHigh, p.x);
    if (f.points.empty()) xLow = 0, xHigh = 1;
    if (f.byDistance) {
        xLow = std::min(xLow, static_cast<double>(s.classes.front().lower));
        xHigh = std::max(xHigh, static_cast<double>(s.classes.back().upper));
    } else {
        xLow -= 0.5, xHigh += 0.5;
    }
    if (xHigh - xLow < 1e-12) xLow -= 0.5, xHigh += 0.5;
    f.xMin = xLow;
    f.xMax = xHigh;
    return f;
}

std::string number(const double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::fabs(value) < 1e-12 ? 0.0 : value);
    return text;
}

std::string coordinate(const double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

std::string correlogramSvg(const StudySummary& s) {
    const Frame f = frameOf(s);
    const double width = 760, height = 480;
    const double left = 80, right = 30, top = 56, bottom = 96;
    const double plotW = width - left - right, plotH = height - top - bottom;
    const auto X = [&](double x) { return left + (x - f.xMin) / (f.xMax - f.xMin) * plotW; };
    const auto Y = [&](double y) { return top + (f.yMax - y) / (f.yMax - f.yMin) * plotH; };
    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"760\" height=\"480\" viewBox=\"0 0 760 480\" "
        "font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" font-size=\"13\">\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"760\" height=\"480\" fill=\"white\"/>\n";
    svg +=
        "<text x=\"380\" y=\"26\" text-anchor=\"middle\" font-size=\"17\" font-weight=\"bold\">Moran's I "
        "correlogram of " +
        std::to_string(s.correlograms) + " simulations</text>\n";
    // Grid and ticks.
    const double yStep = tickStep(f.yMax - f.yMin, 6);
    for (double y = std::ceil(f.yMin / yStep) * yStep; y <= f.yMax + 1e-12; y += yStep) {
        svg += "<line x1=\"" + coordinate(left) + "\" x2=\"" + coordinate(left + plotW) + "\" y1=\"" +
               coordinate(Y(y)) + "\" y2=\"" + coordinate(Y(y)) + "\" stroke=\"#e0e0e0\"/>\n";
        svg += "<text x=\"" + coordinate(left - 8) + "\" y=\"" + coordinate(Y(y) + 4) + "\" text-anchor=\"end\">" +
               number(y) + "</text>\n";
    }
    if (f.byDistance) {
        const double xStep = tickStep(f.xMax - f.xMin, 8);
        for (double x = std::ceil(f.xMin / xStep) * xStep; x <= f.xMax + 1e-12; x += xStep)
            svg += "<text x=\"" + coordinate(X(x)) + "\" y=\"" + coordinate(top + plotH + 20) +
                   "\" text-anchor=\"middle\">" + number(x) + "</text>\n<line x1=\"" + coordinate(X(x)) + "\" x2=\"" +
                   coordinate(X(x)) + "\" y1=\"" + coordinate(top + plotH) + "\" y2=\"" + coordinate(top + plotH + 5) +
                   "\" stroke=\"black\"/>\n";
    } else {
        for (const Point& p : f.points)
            svg += "<text x=\"" + coordinate(X(p.x)) + "\" y=\"" + coordinate(top + plotH + 20) +
                   "\" text-anchor=\"middle\">" + number(p.x) + "</text>\n";
    }
    svg += "<rect x=\"" + coordinate(left) + "\" y=\"" + coordinate(top) + "\" width=\"" + coordinate(plotW) +
           "\" height=\"" + coordinate(plotH) + "\" fill=\"none\" stroke=\"black\"/>\n";
    svg += "<text x=\"" + coordinate(left + plotW / 2) + "\" y=\"" + coordinate(top + plotH + 44) +
           "\" text-anchor=\"middle\">" +
           (f.byDistance ? std::string("Distance (class mid-point)") : std::string("Distance class")) + "</text>\n";
    svg += "<text transform=\"translate(22," + coordinate(top + plotH / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">Moran's I</text>\n";
    // The band, the expected value, the mean.
    std::string band, upper, lower, meanLine;
    for (const Point& p : f.points) {
        if (!p.present) continue;
        upper += coordinate(X(p.x)) + "," + coordinate(Y(p.high)) + " ";
        lower.insert(0, coordinate(X(p.x)) + "," + coordinate(Y(p.low)) + " ");
        meanLine += coordinate(X(p.x)) + "," + coordinate(Y(p.mean)) + " ";
    }
    if (!upper.empty())
        svg += "<polygon points=\"" + upper + lower + "\" fill=\"#9ecae1\" fill-opacity=\"0.6\" stroke=\"none\"/>\n";
    if (f.expected)
        svg += "<line x1=\"" + coordinate(left) + "\" x2=\"" + coordinate(left + plotW) + "\" y1=\"" +
               coordinate(Y(*f.expected)) + "\" y2=\"" + coordinate(Y(*f.expected)) +
               "\" stroke=\"#d62728\" stroke-width=\"1.5\" stroke-dasharray=\"6,4\"/>\n";
    if (!meanLine.empty())
        svg += "<polyline points=\"" + meanLine + "\" fill=\"none\" stroke=\"#08519c\" stroke-width=\"2\"/>\n";
    for (const Point& p : f.points) {
        if (!p.present) continue;
        // The darker the mark, the larger the share of significant simulations.
        const int shade = static_cast<int>(std::lround(255 * (1 - p.significant)));
        char fill[16];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", shade, shade, 255);
        svg += "<circle cx=\"" + coordinate(X(p.x)) + "\" cy=\"" + coordinate(Y(p.mean)) + "\" r=\"6\" fill=\"" + fill +
               "\" stroke=\"#08519c\" stroke-width=\"1.5\"/>\n";
        svg += "<text x=\"" + coordinate(X(p.x)) + "\" y=\"" + coordinate(Y(p.high) - 8) +
               "\" text-anchor=\"middle\" font-size=\"11\">" + std::to_string(std::lround(100 * p.significant)) +
               "%</text>\n";
    }
    // Legend.
    const double ly = height - 24;
    svg += "<rect x=\"80\" y=\"" + coordinate(ly - 10) +
           "\" width=\"22\" height=\"12\" fill=\"#9ecae1\" fill-opacity=\"0.6\"/>\n";
    svg += "<text x=\"108\" y=\"" + coordinate(ly) + "\">2.5-97.5 % of I</text>\n";
    svg += "<line x1=\"230\" x2=\"256\" y1=\"" + coordinate(ly - 4) + "\" y2=\"" + coordinate(ly - 4) +
           "\" stroke=\"#08519c\" stroke-width=\"2\"/><circle cx=\"243\" cy=\"" + coordinate(ly - 4) +
           "\" r=\"5\" fill=\"#8080ff\" stroke=\"#08519c\"/>\n";
    svg += "<text x=\"262\" y=\"" + coordinate(ly) + "\">mean I (darker: more often significant)</text>\n";
    svg += "<line x1=\"530\" x2=\"556\" y1=\"" + coordinate(ly - 4) + "\" y2=\"" + coordinate(ly - 4) +
           "\" stroke=\"#d62728\" stroke-width=\"1.5\" stroke-dasharray=\"6,4\"/>\n";
    svg += "<text x=\"562\" y=\"" + coordinate(ly) + "\">E(I)</text>\n";
    svg +=
        "<text x=\"380\" y=\"46\" text-anchor=\"middle\" font-size=\"11\">percent: share of simulations with p &lt; " +
        number(s.alpha) + "</text>\n";
    svg += "</svg>\n";
    return svg;
}

std::string correlogramText(const StudySummary& s, const int width, const int height) {
    const Frame f = frameOf(s);
    std::vector<std::string> grid(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), ' '));
    const auto column = [&](double x) {
        const double share = (x - f.xMin) / (f.xMax - f.xMin);
        return std::clamp(static_cast<int>(std::lround(share * (width - 1))), 0, width - 1);
    };
    const auto row = [&](double y) {
        const double share = (f.yMax - y) / (f.yMax - f.yMin);
        return std::clamp(static_cast<int>(std::lround(share * (height - 1))), 0, height - 1);
    };
    if (f.expected) {
        std::string& line = grid[static_cast<std::size_t>(row(*f.expected))];
        for (char& ch : line) ch = '-';
    }
    for (const Point& p : f.points) {
        if (!p.present) continue;
        const int x = column(p.x);
        for (int r = row(p.high); r <= row(p.low); ++r)
            grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)] = '|';
        grid[static_cast<std::size_t>(row(p.mean))][static_cast<std::size_t>(x)] = 'o';
    }
    std::string text = "Moran's I, " + std::to_string(s.correlograms) + " simulations: o mean, | 2.5-97.5 %, - E(I)\n";
    char label[32];
    for (int r = 0; r < height; ++r) {
        const double y = f.yMax - (f.yMax - f.yMin) * r / (height - 1);
        if (r == 0 || r == height - 1 || r == height / 2)
            std::snprintf(label, sizeof label, "%8.3f |", y);
        else
            std::snprintf(label, sizeof label, "%8s |", "");
        text += label + grid[static_cast<std::size_t>(r)] + "\n";
    }
    text += std::string(9, ' ') + "+" + std::string(static_cast<std::size_t>(width), '-') + "\n";
    // Class numbers and shares significant under their columns.
    std::string classes(static_cast<std::size_t>(width), ' ');
    std::string shares(static_cast<std::size_t>(width), ' ');
    for (std::size_t k = 0; k < f.points.size(); ++k) {
        const int x = column(f.points[k].x);
        const std::string number = std::to_string(k + 1);
        const std::string percent = std::to_string(std::lround(100 * f.points[k].significant));
        // A label that would run past the right edge ends there instead.
        const auto place = [&](std::string& line, const std::string& tag) {
            const int start = std::min(x, width - static_cast<int>(tag.size()));
            line.replace(static_cast<std::size_t>(std::max(start, 0)), tag.size(), tag);
        };
        place(classes, number);
        place(shares, percent);
    }
    text += "   class  " + classes + "\n";
    text += "  % sig.  " + shares + "\n";
    if (f.byDistance) text += "          distance " + number(f.xMin) + " to " + number(f.xMax) + "\n";
    return text;
}

}  // namespace vardelm
