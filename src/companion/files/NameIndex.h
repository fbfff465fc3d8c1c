// An index of a list of species names by their key (an underscore taken for
// a blank), built once on the threads of a run and searched without copying
// a name: the names are hashed, shared out by their hash among many small
// tables, and each table filled in the order of the list, so that what it
// finds does not depend on the threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "companion/study/UninitialisedAllocator.h"
#include "core/ParallelWork.h"

namespace vardelm {

// Whether two names are the same species: equal once every underscore is
// taken for a blank.
bool sameSpecies(std::string_view a, std::string_view b);

struct NameIndex {
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    // The first position of the list whose name an earlier one already
    // gives as the same species, and the position of that earlier name;
    // `none` when every name is a species of its own.
    std::size_t firstRepeat = none;
    std::size_t repeated = none;

    // The first position of `names` (the list indexed) that names the same
    // species as `name`, or `none`.
    std::size_t find(const std::vector<std::string>& names, std::string_view name) const;

    // Each table: slots start .. start + mask, each 0 (empty) or a name's
    // position + 1 in its low 32 bits and a part of its hash in its high ones.
    std::vector<std::uint64_t, UninitialisedAllocator<std::uint64_t>> slots;
    std::vector<std::size_t> tableStart;
    std::vector<std::uint32_t> tableMask;
    unsigned tableBits = 0;  // the tables are told apart by the hash's highest bits
};

NameIndex indexNames(const std::vector<std::string>& names, const ParallelWork& work = {});

}  // namespace vardelm
