/*
 * Reads trees and name lists and brings a tree's tips into line with names from elsewhere, by
 * pruning or by reordering. Names and distances travel together in one order, so row i of a matrix
 * belongs to name i. The matching itself is done on the tip names alone, and a tree or name error
 * met on the way leaves as a CommandError with the same text.
 */
#include "companion/files/SpeciesFiles.h"

#include <algorithm>

#include "companion/files/CommandError.h"
#include "companion/files/SpeciesNames.h"
#include "companion/files/TextFile.h"
#include "companion/tree/TreeFile.h"
#include "companion/tree/TreePruning.h"

namespace vardelm {

NamedDistances readTreeDistances(const std::string& path) {
    const Tree tree = readTree(path);
    return {tree.tipNames, patristicDistances(tree)};
}

Tree readTree(const std::string& path, const ParallelWork& work) {
    try {
        return readTreeFile(path, {work});
    } catch (const TreeFileError& error) {
        throw CommandError{error.what()};
    }
}

Tree prunedToNamed(const Tree& tree, const std::vector<std::string>& kept, const std::string& keptWhat,
                   std::size_t& dropped, const ParallelWork& work) {
    std::vector<bool> keep;
    try {
        // One flag for each tip, in tip order. A refused name throws here, before `dropped` is set
        // or anything is pruned.
        keep = namedSpecies(tree.tipNames, kept, "the tree", keptWhat, work);
    } catch (const SpeciesNameError& error) {
        throw CommandError{error.what()};
    }
    dropped = static_cast<std::size_t>(std::count(keep.begin(), keep.end(), false));
    return prunedTree(tree, keep);
}

NamedDistances prunedTreeDistances(const Tree& tree, const std::vector<std::string>& kept, const std::string& keptWhat,
                                   std::size_t& dropped) {
    const Tree pruned = prunedToNamed(tree, kept, keptWhat, dropped);
    return {pruned.tipNames, patristicDistances(pruned)};
}

std::vector<std::size_t> tipsInNamedOrder(const Tree& tree, const std::vector<std::string>& order,
                                          const std::string& orderWhat, const ParallelWork& work) {
    try {
        return matchSpecies(order, tree.tipNames, orderWhat, "the tree", work);
    } catch (const SpeciesNameError& error) {
        throw CommandError{error.what()};
    }
}

std::vector<std::string> readNamesFile(const std::string& path) {
    const std::string text = readWholeFile(path);
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        // Either character ends a line, so a CR LF gives an extra empty line, which is skipped
        // below like any blank one.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos) names.push_back(line.substr(first, line.find_last_not_of(" \t") - first + 1));
        start = end + 1;
    }
    if (names.empty()) throw CommandError{path + ": names no species"};
    return names;
}

NamedDistances inNamedOrder(const NamedDistances& tree, const std::vector<std::string>& order,
                            const std::string& orderWhat) {
    try {
        // Both lists must name the same species, since matchSpecies refuses a name missing on
        // either side. For tips A, B, C and the order C, A, B the positions are 2, 0, 1.
        const std::vector<std::size_t> position = matchSpecies(order, tree.names, orderWhat, "the tree");
        // The distances and the names are reordered by the same positions, which keeps them
        // aligned.
        NamedDistances result{{}, reorderedDistances(tree.distances, position)};
        for (const std::size_t p : position) result.names.push_back(tree.names[p]);
        return result;
    } catch (const SpeciesNameError& error) {
        throw CommandError{error.what()};
    }
}

std::string namesText(const std::vector<std::string>& names) {
    std::string text;
    // Every name, the last too, ends with a line end; no names give an empty text, which
    // readNamesFile would refuse as a list.
    for (const std::string& name : names) text += name + "\n";
    return text;
}

}  // namespace vardelm
