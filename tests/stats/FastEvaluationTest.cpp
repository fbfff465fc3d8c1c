// The fast evaluation of a simulation against the literal one, which stays
// the reference: on many random runs both must leave every table that
// anything reads afterwards with the same bit patterns, and fail with the
// same failure (number and source location) at the same step of the same
// simulation and class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "StatsFixture.h"
#include "classic/input/DistanceFile.h"
#include "input/InputFixtures.h"
#include "classic/input/KeptDistanceReading.h"
#include "classic/stats/Evaluation.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

using Matrix = std::vector<std::vector<Real>>;

// Where a run ended: the failure (0 when none) and the step that raised it.
struct Outcome {
    int number = 0;
    int segment = 0;
    int offset = 0;
    int simulation = 0;
    int classNumber = 0;
    int step = 0;  // 1 moments, 2 building the class, 3 its statistics, 4 reading the distance file

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "failure " << o.number << " at " << o.segment << ":" << o.offset << " in simulation " << o.simulation
               << ", class " << o.classNumber << ", step " << o.step;
}

// A run's input: the values, the typed limits, and the distance matrix that
// each simulation reads (usually the same one every time).
struct RunInput {
    Matrix values;
    std::vector<Matrix> distances;  // one per simulation
    std::vector<Real> limits;
    // When given: the distance file's text at each simulation, read by the
    // mode's own reading (the kept one in the fast mode) in place of placing
    // `distances` in the table.
    std::vector<std::string> distanceFiles = {};
    // When given: NSIM and NDC, in place of the counts of `values` and
    // `limits` (which then hold a row and a limit for each pass of the loops).
    std::optional<Real> simulations = {};
    std::optional<Real> classes = {};
};

void placeDistances(AnalysisTables& tables, const Matrix& distances) {
    for (std::size_t a = 0; a < distances.size(); ++a)
        for (std::size_t b = 0; b < distances.size(); ++b)
            cell(tables.distances, static_cast<Real>(a + 1), static_cast<Real>(b + 1)) = distances[a][b];
}

// The number of an Outcome for a check of the evaluation that fired
// (std::logic_error): the program would abort there.
constexpr int kInternalCheck = -1;

// Simulations 1, 2, ... while not above the run's count, as the program
// counts them.
template <typename Start, typename Simulation>
Outcome runEverySimulation(StatsRun& run, const RunInput& input, Start start, Simulation simulate) {
    Outcome where;
    try {
        start();
        for (Real i = 1; i <= run.simulations; i = i + 1) {
            where.simulation = static_cast<int>(i);
            placeDistances(run.tables, input.distances[static_cast<std::size_t>(i) - 1]);
            simulate(i, where);
        }
        where = Outcome{};
    } catch (const RunError& error) {
        where.number = error.number;
        where.segment = error.segment;
        where.offset = error.offset;
    } catch (const std::logic_error&) {
        where.number = kInternalCheck;
    }
    return where;
}

// The run in `mode`, with `kept` (what the fast evaluation keeps) and
// `reading` (the kept reading of the distance file) carried in and out, as
// the program carries them from one simulation to the next.
Outcome runIn(const EvaluationMode mode, StatsRun& run, const RunInput& input, FastEvaluation& kept,
              KeptDistanceReading& reading) {
    Evaluation evaluation;
    const auto start = [&] {
        evaluation = startEvaluation(mode, run.tables, run.simulations, run.species, run.classes);
        evaluation.fast = std::move(kept);
    };
    const ScratchFolder folder;
    const Outcome outcome = runEverySimulation(run, input, start, [&](const Real i, Outcome& where) {
        where.classNumber = 0;
        where.step = 1;
        evaluateMoments(evaluation, run.tables, i);
        bool unchanged = false;
        if (!input.distanceFiles.empty()) {
            where.step = 4;
            folder.write("DIST.TXT", input.distanceFiles[static_cast<std::size_t>(i) - 1]);
            if (mode == EvaluationMode::Fast)
                unchanged = readDistanceFileKept(reading, folder / "DIST.TXT", run.tables, run.species);
            else
                readDistanceFile(folder / "DIST.TXT", run.tables, run.species);
        }
        useDistanceMatrix(evaluation, run.tables, unchanged);
        for (Real c = 1; c <= run.classes; c = c + 1) {
            where.classNumber = static_cast<int>(c);
            where.step = 2;
            evaluateClassSums(evaluation, run.tables, i, c);
            where.step = 3;
            evaluateClassStatistics(evaluation, run.tables, i, c);
        }
    });
    kept = std::move(evaluation.fast);
    return outcome;
}

Outcome runLiteral(StatsRun& run, const RunInput& input) {
    FastEvaluation unused;
    KeptDistanceReading unusedReading;
    return runIn(EvaluationMode::Straightforward, run, input, unused, unusedReading);
}

Outcome runFast(StatsRun& run, const RunInput& input, FastEvaluation& evaluation, KeptDistanceReading& reading) {
    return runIn(EvaluationMode::Fast, run, input, evaluation, reading);
}

Outcome runFast(StatsRun& run, const RunInput& input, FastEvaluation& evaluation) {
    KeptDistanceReading reading;
    return runFast(run, input, evaluation, reading);
}

// Every table except the scratch ones of a class (P, Wc, Pw, D), which
// nothing reads once the class is built.
std::vector<std::pair<const char*, const RealTable*>> resultTables(const AnalysisTables& t) {
    return {{"X", &t.values},
            {"Z", &t.deviations},
            {"W", &t.distances},
            {"M", &t.mean},
            {"B2", &t.kurtosis},
            {"S", &t.sum},
            {"Q4", &t.sumFourthPowers},
            {"Q2", &t.sumSquares},
            {"E", &t.classExponent},
            {"Z2", &t.squares},
            {"Z4", &t.fourthPowers},
            {"Zs", &t.zScore},
            {"R2", &t.sumSquaredRowSums},
            {"S0", &t.s0},
            {"H", &t.s1Sum},
            {"S1", &t.s1},
            {"S2", &t.s2},
            {"G", &t.crossProductSum},
            {"MI", &t.moranI},
            {"V", &t.variance},
            {"SD", &t.standardDeviation},
            {"L", &t.classLimits}};
}

// The first cell whose bits differ, or "" when every result table agrees.
std::string firstDifference(const AnalysisTables& literal, const AnalysisTables& fast) {
    const auto expected = resultTables(literal);
    const auto actual = resultTables(fast);
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const RealTable& e = *expected[k].second;
        const RealTable& a = *actual[k].second;
        for (std::size_t cellIndex = 0; cellIndex < e.cells.size(); ++cellIndex) {
            if (std::memcmp(&e.cells[cellIndex], &a.cells[cellIndex], sizeof(Real)) != 0) {
                const std::size_t width = static_cast<std::size_t>(e.upper2 + 1);
                return std::string(expected[k].first) + "(" + std::to_string(cellIndex / width) + "," +
                       std::to_string(cellIndex % width) + "): " + std::to_string(e.cells[cellIndex]) + " vs " +
                       std::to_string(a.cells[cellIndex]);
            }
        }
    }
    return "";
}

struct Comparison {
    Outcome literal;
    Outcome fast;
    std::string difference;
};

Comparison compareRuns(const RunInput& input, FastEvaluation& evaluation, KeptDistanceReading& reading) {
    StatsRun literal = input.simulations || input.classes
                           ? makeStatsRunWithCounts(input.values, input.distances.at(0), input.limits,
                                                    input.simulations.value_or(static_cast<Real>(input.values.size())),
                                                    input.classes.value_or(static_cast<Real>(input.limits.size()) - 1))
                           : makeStatsRun(input.values, input.distances.at(0), input.limits);
    StatsRun fast = literal;
    Comparison result;
    result.literal = runLiteral(literal, input);
    result.fast = runFast(fast, input, evaluation, reading);
    result.difference = firstDifference(literal.tables, fast.tables);
    return result;
}

Comparison compareRuns(const RunInput& input, FastEvaluation& evaluation) {
    KeptDistanceReading reading;
    return compareRuns(input, evaluation, reading);
}

void expectSameRun(const RunInput& input, FastEvaluation& evaluation, const std::string& label,
                   KeptDistanceReading& reading) {
    const Comparison result = compareRuns(input, evaluation, reading);
    EXPECT_EQ(result.fast, result.literal) << label;
    EXPECT_EQ(result.difference, "") << label << " ended with " << result.literal;
}

void expectSameRun(const RunInput& input, FastEvaluation& evaluation, const std::string& label) {
    KeptDistanceReading reading;
    expectSameRun(input, evaluation, label, reading);
}

// --- Random runs ---------------------------------------------------------

struct RandomRuns {
    std::mt19937 random;

    explicit RandomRuns(const unsigned seed) : random(seed) {}

    int upTo(const int low, const int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool chance(const double p) { return std::bernoulli_distribution(p)(random); }
    Real uniform(const double low, const double high) {
        return static_cast<Real>(std::uniform_real_distribution<double>(low, high)(random));
    }

    // Distances drawn from a few values (ties between pairs and with the
    // limits), or spread out, with zeros of both signs now and then.
    Matrix distances(const int n) {
        const std::vector<Real> palette = {0.0f, -0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 0.1f, 0.003f};
        const bool fromPalette = chance(0.35);
        Matrix d(static_cast<std::size_t>(n), std::vector<Real>(static_cast<std::size_t>(n)));
        for (auto& row : d)
            for (Real& x : row) {
                if (fromPalette)
                    x = palette[static_cast<std::size_t>(upTo(0, static_cast<int>(palette.size()) - 1))];
                else
                    x = chance(0.05) ? -0.0f : uniform(0.0, 4.0);
            }
        return d;
    }

    // NDC + 1 typed limits: between the distances that occur (classes that
    // hold pairs), equal to distances (ties), or anywhere in any order
    // (empty and overlapping classes); a negative first limit now and then
    // (distances of 0 count).
    std::vector<Real> limits(const int classes, const Matrix& d) {
        std::vector<Real> occurring;
        for (std::size_t a = 0; a < d.size(); ++a)
            for (std::size_t b = a + 1; b < d.size(); ++b) occurring.push_back(d[a][b]);
        std::sort(occurring.begin(), occurring.end());
        occurring.erase(std::unique(occurring.begin(), occurring.end()), occurring.end());
        const auto pick = [&] {
            return occurring[static_cast<std::size_t>(upTo(0, static_cast<int>(occurring.size()) - 1))];
        };
        std::vector<Real> typed(static_cast<std::size_t>(classes + 1));
        const int kind = upTo(0, 2);
        for (std::size_t k = 0; k < typed.size(); ++k) {
            if (kind == 0)
                typed[k] = occurring[k * occurring.size() / typed.size()];
            else if (kind == 1)
                typed[k] = pick();
            else
                typed[k] = uniform(-0.5, 4.5);
        }
        if (kind == 1 && chance(0.7)) std::sort(typed.begin(), typed.end());
        if (kind == 0) typed.back() = 5.0f;
        if (chance(0.3)) typed[0] = -1.0f;
        return typed;
    }

    // Values of one simulation: spread out, small whole numbers (equal
    // values, zero deviations), all equal (the kurtosis fails), or with a
    // value so large that its fourth power overflows.
    std::vector<Real> values(const int n) {
        std::vector<Real> v(static_cast<std::size_t>(n));
        const int kind = upTo(0, 19);
        const Real same = uniform(-5, 5);
        for (Real& x : v) {
            if (kind <= 13)
                x = uniform(-10, 10);
            else if (kind <= 17)
                x = static_cast<Real>(upTo(-2, 2));
            else if (kind == 18)
                x = same;
            else
                x = chance(0.5) ? 1e12f : uniform(-1, 1);
        }
        return v;
    }

    RunInput run(const int n, const int simulations, const int classes) {
        RunInput input;
        const Matrix d = distances(n);
        input.limits = limits(classes, d);
        for (int i = 0; i < simulations; ++i) {
            input.values.push_back(values(n));
            // Mostly the same matrix again; now and then another one.
            input.distances.push_back(i > 0 && chance(0.15) ? distances(n) : d);
        }
        return input;
    }
};

// Sizes as the tables allow them: (NSIM + 1)(N + 1) and (NSIM + 1)(NDC + 1)
// at most 16384 cells.
TEST(FastEvaluation, AgreesWithTheLiteralEvaluationOnRandomRuns) {
    RandomRuns random(20261222);
    FastEvaluation evaluation;  // kept from run to run, as the program keeps it
    int failed = 0;
    for (int k = 0; k < 600; ++k) {
        const bool large = k % 100 == 0;
        const int n = large ? random.upTo(100, 127) : random.chance(0.15) ? random.upTo(2, 5) : random.upTo(6, 30);
        const int simulations = large ? random.upTo(1, 2) : random.upTo(1, 5);
        const int classes = large ? random.upTo(1, 2) : random.chance(0.1) ? random.upTo(13, 40) : random.upTo(0, 12);
        const RunInput input = random.run(n, simulations, classes);
        const Comparison result = compareRuns(input, evaluation);
        const std::string label = "run " + std::to_string(k) + ": N " + std::to_string(n) + ", NSIM " +
                                  std::to_string(simulations) + ", NDC " + std::to_string(classes);
        ASSERT_EQ(result.fast, result.literal) << label;
        ASSERT_EQ(result.difference, "") << label << " ended with " << result.literal;
        failed += result.literal.number != 0;
    }
    // The random runs reach the failures as well as the regular end.
    EXPECT_GT(failed, 50);
    EXPECT_LT(failed, 550);
}

// The most species the tables allow, every class holding pairs, and the
// same matrix for both simulations (the second one uses the kept classes).
TEST(FastEvaluation, AgreesAtTheLargestSize) {
    RandomRuns random(7);
    RunInput input;
    const int n = 127;
    Matrix d(n, std::vector<Real>(n, 0.0f));
    for (auto& row : d)
        for (Real& x : row) x = random.uniform(1.0, 9.0);
    const int classes = 12;
    for (int k = 0; k <= classes; ++k)
        input.limits.push_back(k == 0 ? 0.0f : 1.0f + 8.0f * static_cast<Real>(k) / classes);
    input.limits.back() = 10.0f;
    for (int i = 0; i < 2; ++i) {
        std::vector<Real> v(n);
        for (Real& x : v) x = random.uniform(-3, 3);
        input.values.push_back(v);
        input.distances.push_back(d);
    }
    FastEvaluation evaluation;
    expectSameRun(input, evaluation, "N 127");
}

// Cases the random runs meet only by chance, each with the failure it must
// give at the same class.
TEST(FastEvaluation, AgreesOnTheFailuresOfSmallAndDegenerateClasses) {
    struct Case {
        const char* label;
        RunInput input;
        int failure;
    };
    const Matrix four = uniformDistances(4, 1.0f);
    const std::vector<Case> cases = {
        // Every pair of four species in one class: a negative variance.
        {"four species, one class", {{{1, 2, 4, 8}}, {four}, {0, 2}}, 5},
        // T5 is 0 for two or three species, and with weights of 0 and 1 so
        // is the numerator of the variance.
        {"two species", {{{1, 3}}, {uniformDistances(2, 1.0f)}, {0, 2}}, 6},
        {"three species", {{{1, 3, 4}}, {uniformDistances(3, 1.0f)}, {0, 2}}, 6},
        {"empty second class", {{{1, 2, 4, 8, 3}}, {uniformDistances(5, 1.0f)}, {0, 2, 3}}, 6},
        {"limits in decreasing order", {{{1, 2, 4, 8, 3}}, {uniformDistances(5, 1.0f)}, {3, 2, 0}}, 6},
        {"all values equal", {{{2, 2, 2, 2, 2}}, {uniformDistances(5, 1.0f)}, {0, 2}}, 6},
        {"fourth power too large", {{{1, 2, 1e10f, 3, 4}}, {uniformDistances(5, 1.0f)}, {0, 2}}, 6},
        {"second simulation all equal",
         {{{1, 2, 4, 8, 3, 5}, {7, 7, 7, 7, 7, 7}}, {uniformDistances(6, 1.0f), uniformDistances(6, 1.0f)}, {0, 2}},
         6},
    };
    for (const Case& c : cases) {
        FastEvaluation evaluation;
        const Comparison result = compareRuns(c.input, evaluation);
        EXPECT_EQ(result.literal.number, c.failure) << c.label;
        EXPECT_EQ(result.fast, result.literal) << c.label;
        EXPECT_EQ(result.difference, "") << c.label;
    }
}

// Many classes, whose sums are formed together in one pass when the limits
// never fall: classes of about equal size, empty ones between equal limits,
// distances at the limits, one class holding most pairs, and limits that
// fall somewhere (each class then found on its own).
TEST(FastEvaluation, AgreesOnManyClassesSummedTogether) {
    RandomRuns random(77);
    const int n = 50;
    Matrix d(n, std::vector<Real>(n));
    for (auto& row : d)
        for (Real& x : row) x = random.chance(0.1) ? static_cast<Real>(random.upTo(1, 9)) : random.uniform(0.5, 9.5);
    const auto steps = [](const int classes, const Real from, const Real to) {
        std::vector<Real> limits;
        for (int k = 0; k <= classes; ++k)
            limits.push_back(from + (to - from) * static_cast<Real>(k) / static_cast<Real>(classes));
        return limits;
    };
    std::vector<Real> repeated = steps(40, 0, 10);
    for (std::size_t k = 3; k < repeated.size(); k += 5) repeated[k] = repeated[k - 1];
    std::vector<Real> mostInOne = steps(20, 0, 2);
    mostInOne.back() = 10.0f;
    std::vector<Real> falling = steps(30, 0, 10);
    std::swap(falling[12], falling[13]);
    std::vector<Real> wholeNumbers = steps(9, 1, 10);
    const struct {
        const char* label;
        std::vector<Real> limits;
    } cases[] = {
        {"127 classes", steps(127, 0, 10)},     {"equal limits", repeated},      {"at whole distances", wholeNumbers},
        {"most pairs in one class", mostInOne}, {"a limit that falls", falling},
    };
    FastEvaluation evaluation;
    for (const auto& c : cases) {
        RunInput input;
        input.limits = c.limits;
        for (int i = 0; i < 3; ++i) {
            input.values.push_back(random.values(n));
            input.distances.push_back(i == 2 ? random.distances(n) : d);
        }
        expectSameRun(input, evaluation, c.label);
    }
}

// The sums formed together pad short classes with the product of species
// 0's deviation Z(i, 0), which nothing writes; should it hold something
// other than a zero, the sums must not take it.
TEST(FastEvaluation, TakesNothingFromTheDeviationOfSpeciesZero) {
    RandomRuns random(8);
    const int n = 40;
    Matrix d(n, std::vector<Real>(n));
    for (auto& row : d)
        for (Real& x : row) x = random.uniform(0, 4);
    const std::vector<std::vector<Real>> values = {random.values(n), random.values(n)};
    const std::vector<Real> limits = {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4};
    for (const Real speciesZero : {0.0f, -0.0f, 1.0f, 1e-30f}) {
        StatsRun literal = makeStatsRun(values, d, limits);
        StatsRun fast = literal;
        for (StatsRun* run : {&literal, &fast}) {
            const EvaluationMode mode = run == &literal ? EvaluationMode::Straightforward : EvaluationMode::Fast;
            Evaluation evaluation = startEvaluation(mode, run->tables, run->simulations, run->species, run->classes);
            for (Real i = 1; i <= run->simulations; i = i + 1) {
                evaluateMoments(evaluation, run->tables, i);
                cell(run->tables.deviations, i, 0) = speciesZero;
                useDistanceMatrix(evaluation, run->tables);
                for (Real k = 1; k <= run->classes; k = k + 1) evaluateClassSums(evaluation, run->tables, i, k);
            }
            // With a zero there, the sums of these classes are formed together.
            if (mode == EvaluationMode::Fast && speciesZero == 0) {
                EXPECT_TRUE(evaluation.fast.scheduled && evaluation.fast.scheduleWorthwhile);
            }
        }
        EXPECT_EQ(firstDifference(literal.tables, fast.tables), "") << speciesZero;
    }
}

// Distances of either sign of zero fall into a class with a negative first
// limit, and weigh 1 there like any other distance.
TEST(FastEvaluation, CountsZeroDistancesOfEitherSign) {
    Matrix d = uniformDistances(6, 1.0f);
    d[0][1] = 0.0f;
    d[0][2] = -0.0f;
    d[3][5] = -0.0f;
    const RunInput input{{{1, 2, 4, 8, 3, 5}, {0, -1, 3, 2, 2, 9}}, {d, d}, {-1, 0.5f, 2}};
    FastEvaluation evaluation;
    expectSameRun(input, evaluation, "zeros");
    StatsRun run = makeStatsRun(input.values, d, input.limits);
    runFast(run, input, evaluation);
    EXPECT_EQ(cellValue(run.tables.s0, 1, 1), 6.0f);  // three pairs, each counted twice
}

// Distances of either sign and limits among them: the classes found from
// the pairs sorted by distance are those the weights give.
TEST(FastEvaluation, AgreesOnDistancesOfEitherSign) {
    RandomRuns random(31);
    const struct {
        const char* label;
        std::vector<Real> palette;  // the distances drawn from
        std::vector<Real> limits;
    } cases[] = {
        {"negative and positive", {-3.0f, -1.5f, -0.0f, 0.0f, 0.25f, 2.0f, -2e30f, 1e30f}, {-4, -2, -0.5f, 1, 3}},
        {"all negative", {-1e-30f, -0.5f, -7.0f, -100.0f}, {-200, -50, -1, 0}},
        {"tiny of both signs", {-1e-38f, 1e-38f, -1e-45f, 1e-45f, -0.0f}, {-1e-37f, -1e-40f, 0, 1e-40f, 1}},
    };
    FastEvaluation evaluation;
    for (const auto& c : cases) {
        const int n = 17;
        Matrix d(n, std::vector<Real>(n));
        for (auto& row : d)
            for (Real& x : row)
                x = c.palette[static_cast<std::size_t>(random.upTo(0, static_cast<int>(c.palette.size()) - 1))];
        RunInput input;
        input.limits = c.limits;
        for (int i = 0; i < 3; ++i) {
            input.values.push_back(random.values(n));
            input.distances.push_back(d);
        }
        expectSameRun(input, evaluation, c.label);
    }
}

// A new matrix, or new limits, between simulations or runs: nothing kept
// from the earlier one may leak into the classes.
TEST(FastEvaluation, ForgetsTheClassesOfAnEarlierMatrix) {
    const Matrix first = uniformDistances(6, 1.0f);
    Matrix second = first;
    second[0][1] = 3.0f;
    second[2][4] = 3.0f;
    const std::vector<std::vector<Real>> values = {{1, 2, 4, 8, 3, 5}, {0, -1, 3, 2, 2, 9}, {4, 1, 1, 2, 6, 3}};
    FastEvaluation evaluation;
    expectSameRun({values, {first, second, first}, {0, 2, 4}}, evaluation, "matrix changes");
    expectSameRun({values, {second, second, second}, {0, 2, 4}}, evaluation, "next run, other matrix");
    expectSameRun({values, {second, second, second}, {0, 1, 4}}, evaluation, "next run, other limits");
    const std::vector<std::vector<Real>> five = {{1, 2, 4, 8, 3}, {0, -1, 3, 2, 2}};
    expectSameRun({five, {uniformDistances(5, 1.0f), uniformDistances(5, 1.0f)}, {0, 2, 4}}, evaluation,
                  "next run, fewer species");
}

// The distance file read for every simulation, and changed between them:
// the fast mode's kept reading must give what reading it anew gives, and
// the classes must follow the matrix read.
TEST(FastEvaluation, AgreesWhenTheDistanceFileChangesBetweenSimulations) {
    RandomRuns random(12);
    const int n = 9;
    const Matrix d = random.distances(n);
    const auto textOf = [&](const Matrix& m, const char* end) {
        std::string text;
        for (const auto& row : m) {
            for (const Real x : row) text += std::to_string(x) + " ";
            text += "\r\n";
        }
        text.resize(text.size() - 3);  // the blank and line end after the last value
        return text + end;
    };
    const std::string base = textOf(d, " \r\n");
    Matrix first = d;
    first[0][1] = 1.25f;
    Matrix middle = d;
    std::swap(middle[4][6], middle[4][7]);  // the same length
    Matrix last = d;
    last[n - 2][n - 1] = 2.75f;
    const struct {
        const char* what;
        std::vector<std::string> files;
    } cases[] = {
        {"start, middle, end", {base, textOf(first, " \r\n"), textOf(middle, " \r\n"), textOf(last, " \r\n")}},
        {"look-ahead only", {textOf(d, " 7"), textOf(d, " ,"), textOf(d, " ,5"), base}},
        {"grows", {textOf(d, ""), textOf(d, "5"), textOf(d, "5 "), textOf(d, "5 1 2 3")}},
        {"shrinks", {base, base, textOf(d, "").substr(0, base.size() - 12), base}},
        {"another file, same length", {base, textOf(middle, " \r\n"), textOf(middle, " \r\n"), base}},
    };
    FastEvaluation evaluation;
    KeptDistanceReading reading;  // kept from run to run, as the program keeps it
    for (const auto& [what, files] : cases) {
        RunInput input;
        input.limits = random.limits(4, d);
        input.limits.back() = 5.0f;
        for (std::size_t i = 0; i < files.size(); ++i) {
            std::vector<Real> values(n);
            for (Real& x : values) x = random.uniform(-10, 10);
            input.values.push_back(values);
            input.distances.push_back(d);
        }
        input.distanceFiles = files;
        expectSameRun(input, evaluation, what, reading);
    }
}

// Sums of later classes may be formed ahead with an earlier one; out of the
// run's order, a limit, the moments or a class sum that changed before a
// class's turn must count as the straightforward evaluation counts it, then
// and in the next simulation.
TEST(FastEvaluation, TakesNoSumFormedAheadFromWhatChangedSince) {
    RandomRuns random(5);
    // Distances from 0 to 4.8 in steps of 0.3: every class holds pairs, some
    // far more than others (the sums are formed four classes at a time).
    const int n = 12;
    Matrix steps(n, std::vector<Real>(n));
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            steps[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
                0.3f * static_cast<Real>((a * 7 + b * 3) % 17);
    // Distances spread evenly from 0 to 4 over classes of about the same
    // size (the sums of all classes are formed together).
    Matrix even(40, std::vector<Real>(40));
    for (auto& row : even)
        for (Real& x : row) x = random.uniform(0, 4);
    const struct {
        const char* label;
        void (*between)(Evaluation&, AnalysisTables&);  // after class 1 of simulation 1
    } cases[] = {
        {"nothing changes", [](Evaluation&, AnalysisTables&) {}},
        {"a limit of class 3 moves",
         [](Evaluation&, AnalysisTables& t) {
             cell(t.classLimits, 4) = 0.3f * cellValue(t.classLimits, 3) + 0.7f * cellValue(t.classLimits, 5);
         }},
        {"the moments of simulation 2 come between",
         [](Evaluation& e, AnalysisTables& t) { evaluateMoments(e, t, 2); }},
        {"G of class 2 is no longer +0", [](Evaluation&, AnalysisTables& t) { cell(t.crossProductSum, 1, 2) = 1.5f; }},
        {"G of class 2 is -0", [](Evaluation&, AnalysisTables& t) { cell(t.crossProductSum, 1, 2) = -0.0f; }},
    };
    for (const Matrix* d : {&steps, &even}) {
        const std::vector<Real> limits = d == &steps ? std::vector<Real>{0, 0.8f, 1.6f, 2.4f, 3.2f, 5}
                                                     : std::vector<Real>{0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4.5f};
        const std::vector<std::vector<Real>> values = {random.values(static_cast<int>(d->size())),
                                                       random.values(static_cast<int>(d->size()))};
        for (const auto& c : cases) {
            StatsRun literal = makeStatsRun(values, *d, limits);
            StatsRun fast = literal;
            for (StatsRun* run : {&literal, &fast}) {
                const EvaluationMode mode = run == &literal ? EvaluationMode::Straightforward : EvaluationMode::Fast;
                Evaluation evaluation =
                    startEvaluation(mode, run->tables, run->simulations, run->species, run->classes);
                evaluateMoments(evaluation, run->tables, 1);
                useDistanceMatrix(evaluation, run->tables);
                evaluateClassSums(evaluation, run->tables, 1, 1);
                if (mode == EvaluationMode::Fast) {
                    EXPECT_EQ(evaluation.fast.scheduleWorthwhile, d == &even) << "formed together";
                }
                c.between(evaluation, run->tables);
                for (Real k = 2; k <= run->classes; k = k + 1) evaluateClassSums(evaluation, run->tables, 1, k);
                // The next simulation, from its first class on.
                evaluateMoments(evaluation, run->tables, 2);
                useDistanceMatrix(evaluation, run->tables);
                for (Real k = 1; k <= run->classes; k = k + 1) evaluateClassSums(evaluation, run->tables, 2, k);
            }
            EXPECT_EQ(firstDifference(literal.tables, fast.tables), "") << c.label << ", N " << d->size();
        }
    }
}

// Counts of simulations and classes that are not whole, negative or -0: the
// tables are made by rounding them and the loops reach their whole parts, so
// a table may end past the last class or simulation reached, or hold no
// limit at all (NDC -0.5 rounds NDC + 1 to 0). Both evaluations must end
// alike, without a check of the evaluation firing.
TEST(FastEvaluation, AgreesOnCountsThatAreNotWholeNumbers) {
    RandomRuns random(19);
    const int n = 7;
    const Matrix d = random.distances(n);
    const std::vector<Real> counts = {-0.5f, -0.4f, -0.0f, 0.0f, 0.4f, 0.5f, 0.6f, 1.0f, 1.5f, 2.5f, 2.6f, 3.0f};
    FastEvaluation evaluation;
    for (const Real simulations : counts)
        for (const Real classes : counts) {
            RunInput input;
            input.limits = {-1.0f, 0.7f, 1.4f, 2.1f};
            input.limits.back() = 5.0f;
            for (int i = 0; i < 3; ++i) {
                std::vector<Real> values(n);
                for (Real& x : values) x = random.uniform(-10, 10);
                input.values.push_back(values);
                input.distances.push_back(d);
            }
            input.simulations = simulations;
            input.classes = classes;
            const auto text = [](const Real count) {
                return std::to_string(count) + (std::signbit(count) ? " (-)" : "");
            };
            const std::string label = "NSIM " + text(simulations) + ", NDC " + text(classes);
            const Comparison result = compareRuns(input, evaluation);
            EXPECT_NE(result.literal.number, kInternalCheck) << label;
            EXPECT_NE(result.fast.number, kInternalCheck) << label;
            EXPECT_EQ(result.fast, result.literal) << label;
            EXPECT_EQ(result.difference, "") << label << " ended with " << result.literal;
        }
}

// What the fast evaluation relies on is checked once, when the run's
// tables have just been set up; tables that break it are a program fault.
TEST(FastEvaluation, RefusesTablesItCannotRelyOn) {
    const std::vector<std::vector<Real>> values = {{1, 2, 4, 8, 3}, {0, -1, 3, 2, 2}};
    const StatsRun run = makeStatsRun(values, uniformDistances(5, 1.0f), {0, 2, 4});
    struct Case {
        const char* label;
        void (*spoil)(StatsRun&);
    };
    const Case cases[] = {
        {"as set up", [](StatsRun&) {}},
        {"other species count", [](StatsRun& r) { r.species = 6; }},
        {"species not whole", [](StatsRun& r) { r.species = 4.5f; }},
        {"more simulations than rows", [](StatsRun& r) { r.simulations = 3; }},
        {"more classes than columns", [](StatsRun& r) { r.classes = 3; }},
        {"a class exponent not zero", [](StatsRun& r) { cell(r.tables.classExponent, 2, 1) = 1; }},
        {"a class sum already used", [](StatsRun& r) { cell(r.tables.s0, 1, 2) = 4; }},
    };
    for (const Case& c : cases) {
        StatsRun spoilt = run;
        c.spoil(spoilt);
        const auto start = [&] {
            startEvaluation(EvaluationMode::Fast, spoilt.tables, spoilt.simulations, spoilt.species, spoilt.classes);
        };
        if (c.label == std::string("as set up"))
            EXPECT_NO_THROW(start()) << c.label;
        else
            EXPECT_THROW(start(), std::logic_error) << c.label;
    }
}

// A simulation or class that is not a whole index inside the tables is a
// program fault, whatever was evaluated before it.
TEST(FastEvaluation, RefusesIndicesOutsideTheTablesAfterGoodOnes) {
    const std::vector<std::vector<Real>> values = {{1, 2, 4, 8, 3}, {0, -1, 3, 2, 2}};
    StatsRun run = makeStatsRun(values, uniformDistances(5, 1.0f), {0, 2, 4});
    Evaluation evaluation =
        startEvaluation(EvaluationMode::Fast, run.tables, run.simulations, run.species, run.classes);
    evaluateMoments(evaluation, run.tables, 1);
    useDistanceMatrix(evaluation, run.tables);
    evaluateClassSums(evaluation, run.tables, 1, 1);
    evaluateClassStatistics(evaluation, run.tables, 1, 1);
    for (const Real simulation : {0.0f, -0.0f, 1.5f, 3.0f, -1.0f})
        EXPECT_THROW(evaluateClassSums(evaluation, run.tables, simulation, 1), std::logic_error) << simulation;
    for (const Real classNumber : {0.0f, 2.5f, 3.0f})
        EXPECT_THROW(evaluateClassStatistics(evaluation, run.tables, 1, classNumber), std::logic_error) << classNumber;
    EXPECT_NO_THROW(evaluateClassSums(evaluation, run.tables, 1, 2));
}

}  // namespace
