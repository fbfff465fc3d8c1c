// Finding a name given twice among the tips of a tree, without a node on the
// heap for each name: a flat table of tip numbers, placed by a hash of the
// name, as the tips are read, or once they all are, in buckets of the
// hashes side by side on the run's threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ParallelWork.h"

namespace vardelm {

std::uint64_t nameHash(std::string_view name);

// The names seen so far, as numbers into a list of names that only grows.
class NamesSeen {
  public:
    explicit NamesSeen(const std::vector<std::string>& names, std::size_t expected = 0);

    // Adds names[index], whose hash is `hash`; false when an equal name is
    // there already.
    bool add(std::size_t index, std::uint64_t hash);

  private:
    void grow();

    const std::vector<std::string>& names;
    std::vector<std::uint64_t> slots;  // 0 for a free slot, else the hash's high half and the index + 1
    std::size_t count = 0;
    std::size_t mask = 0;
};

// Whether any name of `names` is given twice; `hashes` holds the nameHash
// of each.
bool anyNameTwice(const std::vector<std::string>& names, const std::uint64_t* hashes, const ParallelWork& work);
bool anyNameTwice(const std::vector<std::string>& names, const ParallelWork& work);

}  // namespace vardelm
