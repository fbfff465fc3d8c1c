// The sums G of each class's cross products, alone or several classes
// together (2 and 6 in FastEvaluation.h), and the class's sums of weights
// taken from its pairs.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "classic/stats/FastEvaluationParts.h"
#include "classic/stats/PairCode.h"

namespace vardelm {

namespace {

// sum + productOf(z, cells[0]) + productOf(z, cells[1]) + ..., added in that
// order in Real (FastEvaluationParts.h): first the few beyond a multiple of
// eight, then eight in each step of the loop.
Real addInOrder(Real sum, const Real* const z, const std::vector<std::uint16_t>& cells) {
    const std::uint16_t* k = cells.data();
    switch (cells.size() % 8) {
        case 7: sum = sum + productOf(z, *k++); [[fallthrough]];
        case 6: sum = sum + productOf(z, *k++); [[fallthrough]];
        case 5: sum = sum + productOf(z, *k++); [[fallthrough]];
        case 4: sum = sum + productOf(z, *k++); [[fallthrough]];
        case 3: sum = sum + productOf(z, *k++); [[fallthrough]];
        case 2: sum = sum + productOf(z, *k++); [[fallthrough]];
        case 1: sum = sum + productOf(z, *k++); [[fallthrough]];
        default: break;
    }
    for (std::size_t steps = cells.size() / 8; steps != 0; --steps, k += 8) {
        sum = sum + productOf(z, k[0]);
        sum = sum + productOf(z, k[1]);
        sum = sum + productOf(z, k[2]);
        sum = sum + productOf(z, k[3]);
        sum = sum + productOf(z, k[4]);
        sum = sum + productOf(z, k[5]);
        sum = sum + productOf(z, k[6]);
        sum = sum + productOf(z, k[7]);
    }
    return sum;
}

// The sums of four classes' products together: within each class the same
// additions in the same order as addInOrder, from sums[m] and
// cells[m][0] on; the classes' additions alternate, so that none waits for
// the one before. A class may stand in more than one lane.
void addInOrderTogether(Real (&sums)[4], const std::vector<std::uint16_t>* const (&cells)[4], const Real* const z) {
    std::size_t common = cells[0]->size();
    for (const std::vector<std::uint16_t>* lane : cells) common = std::min(common, lane->size());
    const std::uint16_t* const k0 = cells[0]->data();
    const std::uint16_t* const k1 = cells[1]->data();
    const std::uint16_t* const k2 = cells[2]->data();
    const std::uint16_t* const k3 = cells[3]->data();
    Real s0 = sums[0];
    Real s1 = sums[1];
    Real s2 = sums[2];
    Real s3 = sums[3];
    std::size_t j = 0;
    for (; j + 2 <= common; j += 2) {
        s0 = s0 + productOf(z, k0[j]);
        s1 = s1 + productOf(z, k1[j]);
        s2 = s2 + productOf(z, k2[j]);
        s3 = s3 + productOf(z, k3[j]);
        s0 = s0 + productOf(z, k0[j + 1]);
        s1 = s1 + productOf(z, k1[j + 1]);
        s2 = s2 + productOf(z, k2[j + 1]);
        s3 = s3 + productOf(z, k3[j + 1]);
    }
    const Real partial[4] = {s0, s1, s2, s3};
    for (int m = 0; m < 4; ++m) {
        Real sum = partial[m];
        const std::vector<std::uint16_t>& lane = *cells[m];
        for (std::size_t rest = j; rest < lane.size(); ++rest) sum = sum + productOf(z, lane[rest]);
        sums[m] = sum;
    }
}

// Whether the sums G of classes c to `lastClass` can be formed in one pass
// (see SumSchedule.h): their pairs are built, the schedule is of those
// pairs (planned anew when not), it adds few products beyond theirs, and
// the deviation of species 0 in the simulation of the products, which
// nothing writes, is a zero.
bool scheduleReady(FastEvaluation& evaluation, const AnalysisTables& tables, const int c, const int lastClass) {
    if (deviationsOf(evaluation, tables)[0] != 0) return false;
    const auto slots = static_cast<std::size_t>(lastClass) + 1;
    // A class left out of the schedule has building 0 there, which no
    // class's pairs have.
    bool current = evaluation.scheduled && evaluation.scheduledBuilds.size() == slots &&
                   evaluation.scheduledBuilds[static_cast<std::size_t>(c)] != 0;
    // Each class of the schedule was found built for the limits the table
    // held when the schedule was last checked; with the same limits (bit for
    // bit), no building since and the matrix kept, each still is.
    const Real* const limits = &tables.classLimits.cells[1];
    const std::size_t limitBytes = slots * sizeof(Real);
    if (current && evaluation.scheduledLimits.size() == slots && evaluation.checkedBuilds == evaluation.pairsBuilt &&
        std::memcmp(evaluation.scheduledLimits.data(), limits, limitBytes) == 0)
        return evaluation.scheduleWorthwhile;
    for (int k = c; k <= lastClass; ++k) {
        const ClassPairs& pairs = pairsOf(evaluation, tables, k, lastClass);
        current = current && evaluation.scheduledBuilds[static_cast<std::size_t>(k)] == pairs.build;
    }
    evaluation.scheduledLimits.assign(limits, limits + slots);
    evaluation.checkedBuilds = evaluation.pairsBuilt;
    if (current) return evaluation.scheduleWorthwhile;
    std::vector<const std::vector<std::uint16_t>*> cells(slots, nullptr);
    evaluation.scheduledBuilds.assign(slots, 0);
    for (int k = c; k <= lastClass; ++k) {
        const ClassPairs& pairs = evaluation.classes[static_cast<std::size_t>(k)];
        cells[static_cast<std::size_t>(k)] = &pairs.cells;
        evaluation.scheduledBuilds[static_cast<std::size_t>(k)] = pairs.build;
    }
    evaluation.schedule = scheduleSums(cells);
    const std::size_t additions = evaluation.schedule.additions;
    // A padded addition costs about two thirds of one in four lanes.
    evaluation.scheduleWorthwhile =
        evaluation.schedule.cells.size() <= additions + additions / 2 + std::size_t{kSumLanes * kSumLanes};
    evaluation.scheduledSums.assign(slots, 0.0f);
    evaluation.scheduled = true;
    return evaluation.scheduleWorthwhile;
}

// G of (i, c) from `g`, in Real; with it, from +0, the sums of the next
// classes up to `lastClass`, three at most, kept for their turn.
Real formSums(FastEvaluation& evaluation, const AnalysisTables& tables, const int i, const int c, const int lastClass,
              const Real g) {
    const Real* const z = deviationsOf(evaluation, tables);
    const ClassPairs& own = evaluation.classes[static_cast<std::size_t>(c)];
    const int more = std::min(3, lastClass - c);
    if (more <= 0) return addInOrder(g, z, own.cells);
    // Lanes beyond the classes there are repeat the last one.
    const std::vector<std::uint16_t>* cells[4] = {&own.cells, nullptr, nullptr, nullptr};
    std::uint64_t builds[4] = {own.build, 0, 0, 0};
    for (int m = 1; m < 4; ++m) {
        const ClassPairs& next = pairsOf(evaluation, tables, c + std::min(m, more), lastClass);
        cells[m] = &next.cells;
        builds[m] = next.build;
    }
    Real sums[4] = {g, 0.0f, 0.0f, 0.0f};
    addInOrderTogether(sums, cells, z);
    for (int m = 1; m <= more; ++m)
        evaluation.ahead[static_cast<std::size_t>(c + m)] =
            SumAhead{true, i, evaluation.productsFormed, builds[m], sums[m]};
    return sums[0];
}

// G of (i, c), whose G is still +0, and with it the sums of every later
// class to `lastClass`, kept for their turn, from the schedule.
Real formScheduledSums(FastEvaluation& evaluation, const AnalysisTables& tables, const int i, const int c,
                       const int lastClass) {
    addScheduled(evaluation.schedule, deviationsOf(evaluation, tables), evaluation.scheduledSums.data());
    for (int k = c + 1; k <= lastClass; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        evaluation.ahead[slot] = SumAhead{true, i, evaluation.productsFormed, evaluation.classes[slot].build,
                                          evaluation.scheduledSums[slot]};
    }
    return evaluation.scheduledSums[static_cast<std::size_t>(c)];
}

}  // namespace

void buildClassFromPairs(FastEvaluation& evaluation, AnalysisTables& tables, const int simulation,
                         const int classNumber, const int lastClass) {
    const int i = simulation;
    const int c = classNumber;
    // Room for every class first: the references below must stay valid.
    const auto slots = static_cast<std::size_t>(std::max(c, lastClass)) + 1;
    if (evaluation.classes.size() < slots) evaluation.classes.resize(slots);
    if (evaluation.ahead.size() < slots) evaluation.ahead.resize(slots);
    const ClassPairs& pairs = pairsOf(evaluation, tables, c, lastClass);

    // Every table of simulations by classes has the same ranges.
    const std::size_t ic = at(tables.crossProductSum, i, c);
    Real& g = tables.crossProductSum.cells[ic];
    // A sum formed ahead started from +0, and is this class's sum when G
    // is still +0 and its products and pairs are those it was formed from.
    Real sum = 0;
    SumAhead& ahead = evaluation.ahead[static_cast<std::size_t>(c)];
    if (ahead.kept && ahead.simulation == i && ahead.products == evaluation.productsFormed &&
        ahead.build == pairs.build && bits(g) == 0)
        sum = ahead.sum;
    else if (bits(g) == 0 && scheduleReady(evaluation, tables, c, lastClass))
        sum = formScheduledSums(evaluation, tables, i, c, lastClass);
    else
        sum = formSums(evaluation, tables, i, c, lastClass, g);
    ahead.kept = false;
    if (!std::isfinite(sum)) {
        const Real* const z = deviationsOf(evaluation, tables);
        sum = g;
        for (const std::uint16_t code : pairs.cells) sum = roundToReal(Extended{sum} + productOf(z, code));
    }
    g = sum;
    tables.s0.cells[ic] = pairs.s0;
    tables.sumSquaredRowSums.cells[ic] = pairs.r2;
    tables.s2.cells[ic] = pairs.s2;
    tables.s1Sum.cells[ic] = pairs.h;
}

}  // namespace vardelm
