/*
 * Writes study summaries as aligned text for reading and as CSV. summaryText and summaryCsv handle
 * one summary; studiesText and studiesCsv call them for each named study and add the shares of one
 * chosen test with their intervals. studiesCsv takes the finished CSV apart again line by line, so
 * it depends on the column layout of summaryCsv, on the newline that ends its lines and on its
 * closing row for whole correlograms. The text rounds its statistics to four decimals, whereas the
 * CSV writes them through doubleText.
 */
#include "companion/study/SummaryReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "companion/study/NumberText.h"

namespace vardelm {

namespace {

std::string fixed(const double value, const int decimals = 4) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Nothing tested gives a share of 0 instead of a division by zero. The per-class cells check for
// that case first and show a dash or stay empty.
double share(const std::size_t part, const std::size_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// NaN stands for a limit that is not known and becomes an empty text.
std::string limitCell(const double value) { return std::isnan(value) ? std::string() : doubleText(value); }

// Aligns to the right and never cuts: a text longer than width keeps its full length and pushes
// the rest of the line along.
std::string pad(std::string text, const std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string spreadCells(const Spread& s) {
    // Fifty spaces fill the five columns of ten, so that a class without values does not show
    // zeros as if they were results.
    if (s.count == 0) return std::string(std::size_t{5} * 10, ' ');
    return pad(fixed(s.mean), 10) + pad(fixed(s.sd), 10) + pad(fixed(s.q025), 10) + pad(fixed(s.q50), 10) +
           pad(fixed(s.q975), 10);
}

std::string rejectionCells(const Rejections& r) {
    // The dash keeps a class with nothing tested apart from a tested class whose share is 0.0000.
    if (r.tested == 0) return pad("-", 9) + pad("-", 9) + pad("-", 9);
    return pad(fixed(share(r.total(), r.tested)), 9) + pad(fixed(share(r.positive, r.tested)), 9) +
           pad(fixed(share(r.negative, r.tested)), 9);
}

// The share of simulations significant per class and of whole correlograms, by one kind of p-value.
std::string significanceText(const Significance& significance, const std::string& kind, const double alpha) {
    std::string text = "\nShare of simulations significant at alpha " + doubleText(alpha) + " (" + kind +
                       "; + for I above E(I), - below)\n";
    text += "class  tested   uncorrected      +        -       Holm        +        -\n";
    // c + 1 is the class number because correlogramsOf lets through only classes that run from 1
    // without gaps. significanceOf gives holm as many entries as uncorrected, so one index serves
    // both.
    for (std::size_t c = 0; c < significance.uncorrected.size(); ++c)
        text += pad(std::to_string(c + 1), 5) + pad(std::to_string(significance.uncorrected[c].tested), 8) + "   " +
                rejectionCells(significance.uncorrected[c]) + "  " + rejectionCells(significance.holm[c]) + "\n";
    text += "\nWhole correlograms significant (any class with p < alpha / k, Bonferroni; Holm decides the same): " +
            std::to_string(significance.correlogramsSignificant) + " of " +
            std::to_string(significance.correlogramsTested) + " = " +
            fixed(share(significance.correlogramsSignificant, significance.correlogramsTested)) + "\n";
    return text;
}

}  // namespace

std::string summaryText(const StudySummary& s) {
    std::string text;
    text += "Study of " + std::to_string(s.correlograms) + " simulations, " + std::to_string(s.classes.size()) +
            " distance classes, alpha " + doubleText(s.alpha) + ", " + std::string(alternativeName(s.alternative)) +
            " p-values\n\n";
    text += "Moran's I per class (mean, SD and the 2.5, 50 and 97.5 % quantiles over the simulations)\n";
    text += "class          lower          upper     pairs    E(I)      mean        SD      2.5%       50%     97.5%\n";
    for (const ClassSummary& c : s.classes) {
        // The space before each limit keeps the columns apart when a number fills its width: a
        // limit of 15 characters takes 16.
        text += pad(std::to_string(c.classNumber), 5) + pad(" " + limitCell(c.lower), 15) + pad(" " + limitCell(c.upper), 15) +
                pad(c.pairs ? std::to_string(c.pairs) : std::string("-"), 10) +
                pad(c.expected ? fixed(*c.expected) : std::string("-"), 8) + spreadCells(c.i) + "\n";
    }
    text += "\nz score per class\n";
    text += "class  values        mean        SD      2.5%       50%     97.5%\n";
    for (const ClassSummary& c : s.classes)
        text += pad(std::to_string(c.classNumber), 5) + pad(std::to_string(c.z.count), 8) + spreadCells(c.z) + "\n";
    const std::string alternative(alternativeName(s.alternative));
    text += significanceText(s.normal, alternative + " normal p", s.alpha);
    if (s.permutation) text += significanceText(*s.permutation, alternative + " permutation p", s.alpha);
    text += "\nCommonest sign patterns of I - E(I) over the classes\n";
    // At most ten patterns are listed, the commonest ones since they arrive sorted by count. With
    // 13 patterns the line after them reports 3 others.
    const std::size_t shown = std::min<std::size_t>(s.patterns.size(), 10);
    for (std::size_t k = 0; k < shown; ++k)
        text += "  " + s.patterns[k].pattern + "  " + pad(std::to_string(s.patterns[k].count), 8) + "  " +
                fixed(share(s.patterns[k].count, s.correlograms)) + "\n";
    if (s.patterns.size() > shown) text += "  (" + std::to_string(s.patterns.size() - shown) + " other patterns)\n";
    return text;
}

std::string summaryCsv(const StudySummary& s) {
    std::string text =
        "class,lower,upper,pairs,simulations,expected_I,I_values,I_mean,I_sd,I_q2.5,I_q50,I_q97.5,z_values,z_mean,"
        "z_sd,z_q2.5,z_q50,z_q97.5,tested,share_significant,share_positive,share_negative,share_holm,"
        "share_holm_positive,share_holm_negative";
    // The same shares from the permutation p-values, when the study has them.
    if (s.permutation)
        text +=
            ",permutation_tested,permutation_share_significant,permutation_share_positive,"
            "permutation_share_negative,permutation_share_holm,permutation_share_holm_positive,"
            "permutation_share_holm_negative";
    text += "\n";
    const auto spread = [](const Spread& sp) {
        // Six cells either way: the five commas after the 0 leave the mean, sd and three quantiles
        // empty.
        if (sp.count == 0) return std::string("0,,,,,");
        return std::to_string(sp.count) + "," + doubleText(sp.mean) + "," + doubleText(sp.sd) + "," +
               doubleText(sp.q025) + "," + doubleText(sp.q50) + "," + doubleText(sp.q975);
    };
    const auto shares = [](const Rejections& r) {
        // Two commas make three empty cells, one for each share written below.
        if (r.tested == 0) return std::string(",,");
        return doubleText(share(r.total(), r.tested)) + "," + doubleText(share(r.positive, r.tested)) + "," +
               doubleText(share(r.negative, r.tested));
    };
    for (std::size_t c = 0; c < s.classes.size(); ++c) {
        const ClassSummary& cls = s.classes[c];
        // The cells follow the order of the header. A column added to one has to be added to the
        // other and to the closing row as well, and a permutation column also to the padding in
        // studiesCsv.
        text += std::to_string(cls.classNumber) + "," + limitCell(cls.lower) + "," + limitCell(cls.upper) + "," +
                (cls.pairs ? std::to_string(cls.pairs) : std::string()) + "," + std::to_string(cls.simulations) + "," +
                (cls.expected ? doubleText(*cls.expected) : std::string()) + "," + spread(cls.i) + "," + spread(cls.z) +
                "," + std::to_string(s.normal.uncorrected[c].tested) + "," + shares(s.normal.uncorrected[c]) + "," +
                shares(s.normal.holm[c]);
        if (s.permutation)
            text += "," + std::to_string(s.permutation->uncorrected[c].tested) + "," +
                    shares(s.permutation->uncorrected[c]) + "," + shares(s.permutation->holm[c]);
        text += "\n";
    }
    // Whole correlograms: significant by Bonferroni's rule (and Holm's).
    const std::size_t tested = s.normal.correlogramsTested;
    const std::string whole = doubleText(share(s.normal.correlogramsSignificant, tested));
    // The closing row has as many cells as the class rows. The long run of commas leaves those
    // from expected_I to z_q97.5 empty. whole stands under both share_significant and share_holm,
    // since Bonferroni and Holm decide the same for a whole correlogram, and the positive and
    // negative shares stay empty.
    text += "all,,,," + std::to_string(s.correlograms) + ",,,,,,,,,,,,,," + std::to_string(tested) + "," + whole +
            ",,," + whole + ",,";
    if (s.permutation) {
        const std::size_t permutedTested = s.permutation->correlogramsTested;
        const std::string permutedWhole = doubleText(share(s.permutation->correlogramsSignificant, permutedTested));
        text += "," + std::to_string(permutedTested) + "," + permutedWhole + ",,," + permutedWhole + ",,";
    }
    text += "\n";
    return text;
}

namespace {

// A text is quoted only when it holds a comma, quote or line break, and quotes inside it are
// doubled: a "b", c becomes "a ""b"", c".
std::string csvCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Five cells either way, to match the columns from test_tested to test_share_high.
std::string shareCells(const ShareSignificant& s) {
    if (s.tested == 0) return "0,,,,";
    return std::to_string(s.tested) + "," + std::to_string(s.significant) + "," + doubleText(s.share) + "," +
           doubleText(s.interval.low) + "," + doubleText(s.interval.high);
}

// Splits at newlines and drops them. The text has to end in a newline, as that of summaryCsv does:
// the loop ends when start reaches the size, which happens just after the last newline.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::string shareRow(const std::string& study, const std::string& cls, const std::string& distance,
                     const ShareSignificant& s) {
    std::string row = study + pad(cls, 6) + pad(distance, 12);
    if (s.tested == 0) return row + pad("0", 8) + pad("-", 9) + pad("-", 9) + "  -\n";
    return row + pad(std::to_string(s.tested), 8) + pad(std::to_string(s.significant), 9) + pad(fixed(s.share), 9) +
           "  " + fixed(s.interval.low) + " to " + fixed(s.interval.high) + "\n";
}

}  // namespace

std::string studiesText(const std::vector<NamedStudy>& studies, const TestChoice& choice) {
    std::string text;
    const bool several = studies.size() > 1;
    // 5 is the length of the column heading "study", the least the name column must hold.
    std::size_t nameWidth = 5;
    for (const NamedStudy& s : studies) {
        nameWidth = std::max(nameWidth, s.name.size());
        if (several) text += "== Study " + s.name + " ==\n\n";
        text += summaryText(s.summary) + "\n";
    }
    // Without studies there is no first summary to take alpha and the alternative from.
    if (studies.empty()) return text;
    const StudySummary& first = studies.front().summary;
    text += "Share of simulations significant by " + testDescription(choice, doubleText(first.alpha)) + " (" +
            std::string(alternativeName(first.alternative)) +
            "): power, or type-I error for a study without signal, with its Wilson 95 % interval\n";
    const auto name = [&](const std::string& n) {
        // nameWidth is final by now and at least as long as each name passed, so the subtraction
        // cannot wrap round. With studies a and control it is 7, and a is followed by 8 spaces to
        // fill a column of 9.
        return several ? n + std::string(nameWidth + 2 - n.size(), ' ') : std::string();
    };
    text += name("study") + "class   mean dist.  tested  signif.    share  95 % interval\n";
    for (const NamedStudy& s : studies) {
        const std::vector<ShareSignificant> shares = classShares(s.summary, choice);
        for (std::size_t c = 0; c < shares.size(); ++c) {
            const std::optional<double>& d = s.summary.classes[c].meanDistance;
            text += shareRow(name(s.name), std::to_string(c + 1), d ? fixed(*d) : std::string("-"), shares[c]);
        }
        // Only the p-value source is passed on: a whole correlogram is judged by one rule, any p
        // below alpha / k, whatever adjustment was chosen for the classes.
        text += shareRow(name(s.name), "all", "", correlogramShare(s.summary, choice.p));
    }
    text += "(all: whole correlograms, significant when any class has p < alpha / k)\n";
    return text;
}

std::string studiesCsv(const std::vector<NamedStudy>& studies, const TestChoice& choice) {
    std::string text;
    // The header of a study with permutation p-values, when any has them.
    const auto permuted = std::find_if(studies.begin(), studies.end(),
                                       [](const NamedStudy& s) { return s.summary.permutation.has_value(); });
    // One study with permutation p-values is enough to widen the header for all of them, so the
    // header is taken from that study and not simply from the first.
    const bool anyPermuted = permuted != studies.end();
    if (!studies.empty())
        text += "study," + lines(summaryCsv((anyPermuted ? *permuted : studies.front()).summary)).front() +
                ",mean_distance,p,adjust,test_tested,test_significant,test_share,test_share_low,test_share_high\n";
    for (const NamedStudy& s : studies) {
        const std::vector<std::string> table = lines(summaryCsv(s.summary));
        const std::vector<ShareSignificant> shares = classShares(s.summary, choice);
        const std::string test =
            "," + std::string(pSourceName(choice.p)) + "," + std::string(adjustmentName(choice.adjust));
        // Row 0 is the study's own header and is skipped, as the common one is already written.
        // The classes follow in order, so row 1 goes with shares[0].
        for (std::size_t row = 1; row < table.size(); ++row) {
            const std::size_t c = row - 1;
            std::string line = csvCell(s.name) + "," + table[row];
            // A table without permutation p-values has fewer columns: the
            // cells of the chosen test stay under their own names.
            if (!s.summary.permutation && anyPermuted) line += ",,,,,,,";
            // The row after the last class is the closing one for whole correlograms and takes the
            // other branch.
            if (c < shares.size()) {
                const std::optional<double>& d = s.summary.classes[c].meanDistance;
                line += "," + (d ? doubleText(*d) : std::string()) + test + "," + shareCells(shares[c]);
            } else {
                // test starts with a comma of its own, so the one before it leaves mean_distance
                // empty.
                line += "," + test + "," + shareCells(correlogramShare(s.summary, choice.p));
            }
            text += line + "\n";
        }
    }
    return text;
}

}  // namespace vardelm
