/*
 * Reads a square matrix of doubles through readNumberFile, either whole or only the pairs above
 * its diagonal. Both public readers go through readMatrix, which refuses a count too large to hold
 * and turns a failed allocation into a CommandError that tells the memory needed.
 */
#include "companion/files/DistanceFile.h"

#include <cstdio>
#include <limits>
#include <new>

#include "companion/files/CommandError.h"

namespace vardelm {

const char* const kNamesHint =
    "a first line of species names needs --names (the species of --dist, one a line) or --tree";

bool multiplyFits(const std::size_t a, const std::size_t b, std::size_t& product) {
    // Dividing the limit by `a` tests the product without computing it, as a x b itself could wrap
    // to a small, plausible count. A zero `a` must skip the division. On false, `product` is left
    // as it was.
    const std::size_t most = std::numeric_limits<std::size_t>::max() / sizeof(double);
    if (a != 0 && b > most / a) return false;
    product = a * b;
    return true;
}

std::string sizeText(const std::size_t count) {
    const double gigabytes = static_cast<double>(count) * sizeof(double) / 1e9;
    char text[64];
    std::snprintf(text, sizeof text, "%.3g GB", gigabytes);
    return text;
}

namespace {

std::vector<double> readMatrix(const std::string& path, const std::size_t species, const NumberRules rules,
                               const ParallelWork& work, const bool upperOnly) {
    std::size_t count = 0;
    if (!multiplyFits(species, species, count))
        throw CommandError{"a distance matrix of N = " + std::to_string(species) + " species is too large to hold"};
    // Used only for the message below: of 4 species, 6 of the 16 values are kept, while `count`
    // still describes the whole matrix.
    const std::size_t held = upperOnly ? (species < 2 ? 0 : species * (species - 1) / 2) : count;
    std::vector<double> distances;
    try {
        distances = readNumberFile(
            path, count,
            "N x N = " + std::to_string(species) + " x " + std::to_string(species) + " = " + std::to_string(count),
            NumberFileReading{rules, kNamesHint, nullptr, upperOnly ? species : 0, work});
    } catch (const std::bad_alloc&) {
        throw CommandError{"not enough memory for the distance matrix of N = " + std::to_string(species) +
                           " species (" + sizeText(held) + ")"};
    }
    return distances;
}

}  // namespace

std::vector<double> readDistances(const std::string& path, const std::size_t species, const NumberRules rules,
                                  const ParallelWork& work) {
    return readMatrix(path, species, rules, work, false);
}

std::vector<double> readUpperDistances(const std::string& path, const std::size_t species, const ParallelWork& work) {
    return readMatrix(path, species, NumberRules::companion, work, true);
}

}  // namespace vardelm
