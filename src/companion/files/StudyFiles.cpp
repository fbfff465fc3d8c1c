#include "companion/files/StudyFiles.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "companion/files/CommandError.h"
#include "companion/files/NamedStudy.h"
#include "companion/files/NumberFile.h"

namespace vardelm {

namespace {

// a x b, or nothing past what a vector of doubles can hold.
bool multiplyFits(const std::size_t a, const std::size_t b, std::size_t& product) {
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

}  // namespace

std::vector<double> readDistances(const std::string& path, const std::size_t species) {
    std::size_t count = 0;
    if (!multiplyFits(species, species, count))
        throw CommandError{"a distance matrix of N = " + std::to_string(species) + " species is too large to hold"};
    std::vector<double> distances;
    try {
        distances = readNumberFile(
            path, count,
            "N x N = " + std::to_string(species) + " x " + std::to_string(species) + " = " + std::to_string(count));
    } catch (const std::bad_alloc&) {
        throw CommandError{"not enough memory for the distance matrix of N = " + std::to_string(species) +
                           " species (" + sizeText(count) + ")"};
    }
    for (std::size_t k = 0; k < distances.size(); ++k) {
        // Classes compare distances in single precision.
        if (std::fabs(distances[k]) > static_cast<double>(FLT_MAX))
            throw CommandError{path + ": value " + std::to_string(k + 1) +
                               ": Overflow (beyond the single-precision range of distance classes)"};
    }
    return distances;
}

StudyInput readStudy(const StudyFiles& files) {
    if (namesSpecies(files)) return readNamedStudy(files);
    StudyInput input;
    input.species = files.species;
    input.simulations = files.simulations;
    std::size_t count = 0;
    const std::string sizes = "NSIM x N = " + std::to_string(files.simulations) + " x " + std::to_string(files.species);
    if (!multiplyFits(files.simulations, files.species, count))
        throw CommandError{sizes + " values are too many to hold"};
    try {
        input.values = readNumberFile(files.data, count, sizes + " = " + std::to_string(count));
    } catch (const std::bad_alloc&) {
        throw CommandError{"not enough memory for " + sizes + " = " + std::to_string(count) + " values (" +
                           sizeText(count) + ")"};
    }
    input.distances = readDistances(files.distances, files.species);
    return input;
}

}  // namespace vardelm
