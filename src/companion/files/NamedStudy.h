// A study whose species are known by name: distances from a tree (or a
// matrix with a list of its species), and values from a CSV whose header row
// names the species, each column matched to its species by name.
#pragma once

#include "companion/files/StudySources.h"
#include "companion/study/StudyInput.h"

namespace vardelm {

// Reads such a study; the species are in the tree's tip order (or the names
// list's), whatever the order of the CSV's columns.
StudyInput readNamedStudy(const StudyFiles& files);

}  // namespace vardelm
