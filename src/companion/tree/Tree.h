// A phylogeny as read from a tree file: nodes with their parent and the length
// of the branch above them, and the tips in the order the file writes them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vardelm {

inline constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

struct Tree {
    // Nodes in preorder: node 0 is the root, every parent comes before its children.
    std::vector<std::size_t> parent;   // kNoParent for the root
    std::vector<double> branchLength;  // length of the branch to the parent; 0 for the root
    std::vector<std::size_t> tipNode;  // node of each tip, tips left to right as written
    std::vector<std::string> tipNames;
};

}  // namespace vardelm
