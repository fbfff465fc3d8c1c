// Matching species by name: a list of names given in one order (a data file's
// header, a names file) against the species of a study in another.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "companion/files/NameIndex.h"
#include "core/ParallelWork.h"

namespace vardelm {

// Names that do not pair off one to one; the message names the species concerned.
struct SpeciesNameError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Two names are the same species when they are equal once every underscore
// is taken for a blank (tree files write a blank in a name as an underscore).
std::string speciesKey(std::string_view name);

// For each of `species`, the position in `given` of the name that matches it.
// Refuses a name given twice, a species that `given` lacks and a name of
// `given` that is no species; `givenWhat` says where the names come from
// ("the data file's header"), `speciesWhat` where the species do ("the tree").
// The work is shared out among the threads of `work`; what is found and
// refused does not depend on how.
std::vector<std::size_t> matchSpecies(const std::vector<std::string>& species, const std::vector<std::string>& given,
                                      const std::string& speciesWhat, const std::string& givenWhat,
                                      const ParallelWork& work = {});

// The same with the index of `given`, whose names are known to be distinct.
std::vector<std::size_t> matchSpecies(const std::vector<std::string>& species, const std::vector<std::string>& given,
                                      const NameIndex& givenIndex, const std::string& speciesWhat,
                                      const std::string& givenWhat, const ParallelWork& work = {});

// For each of `species`, whether `given` names it. Refuses a name given
// twice and a name of `given` that is no species.
std::vector<bool> namedSpecies(const std::vector<std::string>& species, const std::vector<std::string>& given,
                               const std::string& speciesWhat, const std::string& givenWhat,
                               const ParallelWork& work = {});

// Refuses a list that holds one species twice, naming the first name that
// repeats an earlier one.
void requireDistinctNames(const std::vector<std::string>& names, const std::string& what,
                          const ParallelWork& work = {});

// The same, and the index of the names.
NameIndex distinctNames(const std::vector<std::string>& names, const std::string& what, const ParallelWork& work = {});

// Whether the two lists name the same species in the same order.
bool sameNamesInOrder(const std::vector<std::string>& a, const std::vector<std::string>& b,
                      const ParallelWork& work = {});

}  // namespace vardelm
