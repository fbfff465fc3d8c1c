/*
 * Reads the simulated values and the distances of a study into one StudyInput. A study that names
 * its species goes whole to readNamedStudy; for others the sizes are given and values are placed
 * by position alone. The values come first, are put in simulation order and checked for a likely
 * mix-up of rows and columns, so that a refused data file costs no reading of distances.
 */
#include "companion/files/StudyFiles.h"

#include <algorithm>
#include <new>

#include "companion/files/CommandError.h"
#include "companion/files/DistanceFile.h"
#include "companion/files/NamedStudy.h"
#include "companion/files/NumberFile.h"

namespace vardelm {

StudyInput readStudy(const StudyFiles& files) {
    if (namesSpecies(files)) return readNamedStudy(files);
    StudyInput input;
    input.species = files.species;
    input.simulations = files.simulations;
    std::size_t count = 0;
    const std::string sizes = "NSIM x N = " + std::to_string(files.simulations) + " x " + std::to_string(files.species);
    // Comes before `count` is used to size anything, as a product that overflowed would pass for a
    // small study.
    if (!multiplyFits(files.simulations, files.species, count))
        throw CommandError{sizes + " values are too many to hold"};
    NumberLines lines;
    const std::string name = files.data == "-" ? std::string("standard input") : files.data;
    const std::size_t n = files.species;
    const std::size_t simulations = files.simulations;
    try {
        std::vector<double> read =
            readNumberFile(files.data, count, sizes + " = " + std::to_string(count),
                           NumberFileReading{files.numberRules, kNamesHint, &lines, 0, files.work});
        input.values.resize(count);
        // With 2 species and 3 simulations, read[4] is species 4 / 3 = 1 in simulation 4 % 3 = 1
        // and goes to slot 1 * 2 + 1 = 3.
        if (files.speciesLayout == SpeciesLayout::rows) {
            // One species after another: value k is species k / NSIM in simulation k % NSIM.
            for (std::size_t k = 0; k < count; ++k) input.values[(k % simulations) * n + k / simulations] = read[k];
        } else {
            std::copy(read.begin(), read.end(), input.values.begin());
        }
    } catch (const std::bad_alloc&) {
        throw CommandError{"not enough memory for " + sizes + " = " + std::to_string(count) + " values (" +
                           sizeText(count) + ")"};
    }
    // Refuses only when the shape speaks clearly: a square table fits both readings and is taken
    // as one simulation after another.
    if (files.speciesLayout == SpeciesLayout::fromFile && lines.even && lines.lines == n &&
        lines.width == simulations && n != simulations && n > 1 && simulations > 1) {
        throw CommandError{name + " holds " + std::to_string(n) + " lines of " + std::to_string(simulations) +
                           " values, one species a line as it seems: add --species-in rows to read it so, or "
                           "--species-in columns to read it as one simulation after another"};
    }
    // Just one of the two distance members is filled, so users of the input must look at the right
    // one.
    if (files.upperDistancesOnly && files.numberRules == NumberRules::companion)
        input.upperDistances = readUpperDistances(files.distances, files.species, files.work);
    else
        input.distances = readDistances(files.distances, files.species, files.numberRules, files.work);
    return input;
}

}  // namespace vardelm
