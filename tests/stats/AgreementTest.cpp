// Moran's I, its standard deviation under randomisation and its z score, as
// printed with three decimals, agree with a double-precision evaluation of
// the textbook formulas on a small phylogeny of ten species.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StatsFixture.h"
#include "text/FixedField.h"

using namespace vardelm;

namespace {

using Matrix = std::vector<std::vector<double>>;

// Four clades {1,2,3}, {4,5}, {6,7,8}, {9,10}: sisters at 0.2, the third
// species of a clade at 0.5, the clades of one half at 1.0, the two halves
// at 2.0. The lower triangle holds 0.3, which the program must not read.
std::vector<std::vector<Real>> phylogeny() {
    const int clade[10] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3};
    const int half[10] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::vector<std::vector<Real>> d(10, std::vector<Real>(10, 0.3f));
    for (int a = 0; a < 10; ++a) {
        d[static_cast<std::size_t>(a)][static_cast<std::size_t>(a)] = 0;
        for (int b = a + 1; b < 10; ++b) {
            Real distance = 2.0f;
            if (clade[a] == clade[b])
                distance = (b == a + 1 && !(a == 1 || a == 6)) ? 0.2f : 0.5f;
            else if (half[a] == half[b])
                distance = 1.0f;
            d[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = distance;
        }
    }
    return d;
}

const std::vector<std::vector<Real>> kSimulations = {
    {10.25f, 10.75f, 9.875f, 7.5f, 7.125f, 2.0625f, 1.5f, 2.75f, 4.5f, 4.875f},    // clustered
    {1.5f, -1.25f, 0.75f, -0.5f, 1.125f, -1.375f, 0.625f, -0.875f, 1.25f, -1.0f},  // alternating
    {3.217f, 0.554f, 2.908f, 1.731f, 4.402f, 0.096f, 3.385f, 2.612f, 1.049f, 4.178f},
    {0.1f, 0.2f, -0.1f, 0.05f, 0.0f, -0.15f, 0.12f, 25.0f, -0.08f, 0.03f},  // one outlier
};
const std::vector<Real> kLimits = {0.0f, 0.6f, 1.2f, 2.5f};

struct Reference {
    double moranI;
    double standardDeviation;
    double zScore;
};

// The weight of a pair is 1 when its distance lies in [lower, upper); lower
// is the first limit as the program adjusts it (typed 0 plus 0.001 per limit).
Reference referenceStatistics(const std::vector<Real>& values, const Matrix& weights) {
    const std::size_t n = values.size();
    const double count = static_cast<double>(n);
    double mean = 0;
    for (const Real x : values) mean += x;
    mean /= count;
    std::vector<double> z(n);
    double m2 = 0, m4 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        z[i] = values[i] - mean;
        m2 += z[i] * z[i];
        m4 += z[i] * z[i] * z[i] * z[i];
    }
    const double b2 = count * m4 / (m2 * m2);

    double s0 = 0, s1 = 0, s2 = 0, cross = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double rowAndColumn = 0;
        for (std::size_t j = 0; j < n; ++j) {
            s0 += weights[i][j];
            cross += weights[i][j] * z[i] * z[j];
            s1 += 0.5 * (weights[i][j] + weights[j][i]) * (weights[i][j] + weights[j][i]);
            rowAndColumn += weights[i][j] + weights[j][i];
        }
        s2 += rowAndColumn * rowAndColumn;
    }
    const double moranI = count / s0 * cross / m2;
    const double expected = -1.0 / (count - 1);
    const double numerator = count * ((count * count - 3 * count + 3) * s1 - count * s2 + 3 * s0 * s0) -
                             b2 * ((count * count - count) * s1 - 2 * count * s2 + 6 * s0 * s0);
    const double variance =
        numerator / ((count - 1) * (count - 2) * (count - 3) * s0 * s0) - 1.0 / ((count - 1) * (count - 1));
    return {moranI, std::sqrt(variance), (moranI - expected) / std::sqrt(variance)};
}

long long printedThousandths(const Real value) {
    static const FixedField field = makeFixedField(" ###.###");
    const std::string text = formatValue(field, value);
    EXPECT_EQ(text.size(), 8u) << text;
    return std::llround(std::stod(text) * 1000);
}

// The value rounded half up on its magnitude, as the printed field rounds.
long long roundedThousandths(const double exact) {
    const double magnitude = std::floor(std::fabs(exact) * 1000 + 0.5);
    return static_cast<long long>(exact < 0 ? -magnitude : magnitude);
}

bool nearRoundingBoundary(const double exact) {
    const double scaled = std::fabs(exact) * 1000;
    return std::fabs(scaled - std::floor(scaled) - 0.5) < 0.1;  // within 0.0001
}

void expectPrintedAgreement(const Real program, const double exact, const std::string& what) {
    const long long printed = printedThousandths(program);
    const long long expected = roundedThousandths(exact);
    if (printed == expected) return;
    EXPECT_TRUE(std::llabs(printed - expected) == 1 && nearRoundingBoundary(exact))
        << what << ": printed " << printed << " thousandths, exact " << exact;
}

TEST(Agreement, PrintedStatisticsMatchTheTextbookFormulas) {
    const std::vector<std::vector<Real>> distances = phylogeny();
    StatsRun run = makeStatsRun(kSimulations, distances, kLimits);
    analyseAll(run);

    const double lower[3] = {0.004, 0.6, 1.2};  // four typed limits raise the first by 0.004
    const double upper[3] = {0.6, 1.2, 2.5};
    for (std::size_t c = 0; c < 3; ++c) {
        Matrix weights(10, std::vector<double>(10, 0.0));
        for (std::size_t a = 0; a < 10; ++a)
            for (std::size_t b = a + 1; b < 10; ++b)
                if (distances[a][b] >= lower[c] && distances[a][b] < upper[c]) weights[a][b] = weights[b][a] = 1;
        for (std::size_t i = 0; i < kSimulations.size(); ++i) {
            const Reference exact = referenceStatistics(kSimulations[i], weights);
            const Real sim = static_cast<Real>(i + 1);
            const Real cls = static_cast<Real>(c + 1);
            const std::string where = "simulation " + std::to_string(i + 1) + " class " + std::to_string(c + 1);
            expectPrintedAgreement(cellValue(run.tables.moranI, sim, cls), exact.moranI, where + " I");
            expectPrintedAgreement(cellValue(run.tables.standardDeviation, sim, cls), exact.standardDeviation,
                                   where + " SD");
            expectPrintedAgreement(cellValue(run.tables.zScore, sim, cls), exact.zScore, where + " z");
        }
    }
}

}  // namespace
