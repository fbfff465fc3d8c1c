// The statistics of a class, with the values that depend only on N, S0, S2
// and H kept from an earlier class, and in doubles where that is sure to
// store the same Reals (5 in FastEvaluation.h).
#include "classic/stats/FastEvaluationParts.h"
#include "classic/stats/MoranStatistics.h"

namespace vardelm {

void computeStatisticsDirect(FastEvaluation& evaluation, AnalysisTables& tables, const int simulation,
                             const int classNumber, const Real species) {
    const int i = simulation;
    const int c = classNumber;
    // Every table of simulations by classes has the same ranges, and so has
    // every table of simulations.
    const std::size_t ic = at(tables.s0, i, c);
    const auto is = static_cast<std::size_t>(i);
    const Real s0 = tables.s0.cells[ic];
    const Real s2 = tables.s2.cells[ic];
    const Real h = tables.s1Sum.cells[ic];
    const Real g = tables.crossProductSum.cells[ic];
    const Real q2 = tables.sumSquares.cells[is];
    const Real kurtosis = tables.kurtosis.cells[is];

    const auto slot = static_cast<std::size_t>(c);
    if (evaluation.terms.size() <= slot) evaluation.terms.resize(slot + 1);
    ClassTerms& kept = evaluation.terms[slot];
    const bool keptFits = kept.built && bits(kept.species) == bits(species) && bits(kept.s0) == bits(s0) &&
                          bits(kept.s2) == bits(s2) && bits(kept.h) == bits(h);

    // In doubles when that is sure to store the same Reals and fail nowhere
    // (StatisticsInDoubles.h); nothing is written otherwise, and the
    // extended formulas below then store and fail as they do.
    if (keptFits && kept.factors.usable) {
        SimulationFactor& scale = evaluation.scale;
        if (scale.speciesBits != bits(species) || scale.q2Bits != bits(q2)) scale = simulationFactor(species, q2);
        ClassStatistics statistics;
        if (scale.usable && statisticsInDoubles(kept.factors, scale.scale, g, kurtosis, statistics)) {
            tables.moranI.cells[ic] = statistics.moranI;
            tables.s1.cells[ic] = kept.s1;
            tables.variance.cells[ic] = statistics.variance;
            tables.standardDeviation.cells[ic] = statistics.standardDeviation;
            tables.zScore.cells[ic] = statistics.zScore;
            return;
        }
    }

    const Real mi = moranI(g, q2, s0, species);
    tables.moranI.cells[ic] = mi;

    // Formed anew in the order of the straightforward evaluation: E(I), S1
    // (stored), the terms, T6.
    Real& s1 = tables.s1.cells[ic];
    if (keptFits) {
        s1 = kept.s1;
    } else {
        kept.built = false;
        SpeciesTerms& same = evaluation.speciesTerms;
        if (same.speciesBits != bits(species)) same = SpeciesTerms{bits(species)};
        // A value formed before for this N is what forming it again gives,
        // and that did not fail.
        if (!same.expectedKnown) {
            same.expected = expectedMoranI(species);
            same.expectedKnown = true;
        }
        const Real expected = same.expected;
        s1 = s1Of(h);
        if (!same.squareKnown) {
            same.speciesSquared = speciesSquared(species);
            same.squareKnown = true;
        }
        const VarianceTerms terms = varianceTerms(species, same.speciesSquared, s0, s2, s1);
        if (!same.offsetKnown) {
            same.t6 = varianceOffset(species);
            same.offsetKnown = true;
        }
        const Real t6 = same.t6;
        kept = ClassTerms{true,     species, s0,    s2, h,
                          expected, s1,      terms, t6, classFactors(species, s0, terms, t6, expected)};
    }

    const Real v = randomisationVariance(species, kurtosis, kept.terms, kept.t6);
    tables.variance.cells[ic] = v;
    tables.standardDeviation.cells[ic] = standardDeviationOf(v, storedPowerDirect);
    tables.zScore.cells[ic] = zScoreOf(mi, kept.expected, v);
}

}  // namespace vardelm
