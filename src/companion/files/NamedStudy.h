// A study whose species are known by name: distances from a tree (or a
// matrix with a list of its species), and values from a CSV whose header row
// names the species, each column matched to its species by name.
#pragma once

#include <cstddef>
#include <string>

#include "companion/files/SpeciesFiles.h"
#include "companion/files/StudySources.h"
#include "companion/study/StudyInput.h"

namespace vardelm {

// Reads such a study; the species are in the tree's tip order (or the names
// list's), whatever the order of the CSV's columns.
StudyInput readNamedStudy(const StudyFiles& files);

// The distances of the tree file at `tree` pruned to the species that the
// data file at `data` names; `dropped` is set to how many tips went.
NamedDistances treeDistancesPrunedToData(const std::string& tree, const std::string& data, std::size_t& dropped);

}  // namespace vardelm
