// How the labels of a tree's tips become species names: in NEXUS through the
// TRANSLATE table of its TREES block, or as the numbers of the labels of its
// TAXA block; in Newick (both tables empty) a label is the name.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vardelm {

struct NameTables {
    std::unordered_map<std::string, std::string> translate;
    std::vector<std::string> taxa;
    std::unordered_set<std::string> taxaNames;

    // The species that `label` names.
    std::string speciesOf(std::string label) const;
};

}  // namespace vardelm
