#include "companion/files/StudyFiles.h"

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
    if (!multiplyFits(files.simulations, files.species, count))
        throw CommandError{sizes + " values are too many to hold"};
    try {
        input.values = readNumberFile(files.data, count, sizes + " = " + std::to_string(count), files.numberRules);
    } catch (const std::bad_alloc&) {
        throw CommandError{"not enough memory for " + sizes + " = " + std::to_string(count) + " values (" +
                           sizeText(count) + ")"};
    }
    input.distances = readDistances(files.distances, files.species, files.numberRules);
    return input;
}

}  // namespace vardelm
