// The files that name a study's species: a tree, a list of names one a line,
// and the CSV of values with a header row of names; their problems become
// command errors naming the file.
#pragma once

#include <string>
#include <vector>

#include "companion/tree/PatristicDistances.h"
#include "core/ParallelWork.h"

namespace vardelm {

// The species of a tree file (standard input for "-") in its tip order, with their distances.
struct NamedDistances {
    std::vector<std::string> names;
    DistanceMatrix distances;
};

NamedDistances readTreeDistances(const std::string& path);

// The tree of a tree file (standard input for "-"), read on the threads of
// `work` where it is plain Newick.
Tree readTree(const std::string& path, const ParallelWork& work = {});

// The distances of `tree` pruned to the tips that `kept` names (matched as
// species names are), in its tip order; `dropped` is set to how many tips
// went. A name of `kept` that is no tip of the tree is refused.
NamedDistances prunedTreeDistances(const Tree& tree, const std::vector<std::string>& kept, const std::string& keptWhat,
                                   std::size_t& dropped);

// The pruned tree itself; the names are matched on the threads of `work`.
Tree prunedToNamed(const Tree& tree, const std::vector<std::string>& kept, const std::string& keptWhat,
                   std::size_t& dropped, const ParallelWork& work = {});

// For each name of `order`, the tip of `tree` it names, matched on the
// threads of `work`.
std::vector<std::size_t> tipsInNamedOrder(const Tree& tree, const std::vector<std::string>& order,
                                          const std::string& orderWhat, const ParallelWork& work = {});

// The names of a list file, one a line; blanks around a name and empty lines are ignored.
std::vector<std::string> readNamesFile(const std::string& path);

// The distances with the species in the order of `order`, each found by name in `tree`.
NamedDistances inNamedOrder(const NamedDistances& tree, const std::vector<std::string>& order,
                            const std::string& orderWhat);

// The species names one a line.
std::string namesText(const std::vector<std::string>& names);

}  // namespace vardelm
