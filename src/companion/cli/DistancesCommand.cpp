// `vardelm distances`: the patristic distance matrix of a tree, as the
// distance file of a study, with the species order beside it.
#include <memory>

#include "classic/output/DistanceMatrixText.h"
#include "companion/cli/Subcommands.h"
#include "companion/files/CommandError.h"
#include "companion/files/CommandFiles.h"
#include "companion/files/OutputFile.h"
#include "companion/files/SpeciesFiles.h"

namespace vardelm {

namespace {

// namesOut and order stay empty when not given, which runDistances takes as no names file and the
// tree's own order.
struct DistancesOptions {
    std::string tree;
    std::string out = "-";
    std::string namesOut;
    std::string order;
};

int runDistances(const DistancesOptions& options) {
    // Standard input can be read through only once, so it cannot supply both the tree and the
    // order list.
    if (options.tree == "-" && options.order == "-")
        throw CommandError{"the tree and --order cannot both be standard input", kStatusUsage};
    checkCommandFiles({{"the tree", options.tree}, {"--order", options.order}},
                      {{"--out", options.out}, {"--names-out", options.namesOut}});
    // Both outputs are opened before the tree is read, so a failure to open one ends the command
    // before any work on the matrix.
    OutputFile names;
    if (!options.namesOut.empty()) openOutput(names, options.namesOut);
    OutputFile out;
    openOutput(out, options.out);
    NamedDistances matrix = readTreeDistances(options.tree);
    // The reordered result replaces names and values together, so the names written below match
    // the rows of the matrix.
    if (!options.order.empty()) matrix = inNamedOrder(matrix, readNamesFile(options.order), "the order list");
    const std::string text = distanceMatrixText(matrix.distances.species, matrix.distances.values);
    if (!options.namesOut.empty()) writeOutput(names, namesText(matrix.names));
    writeOutput(out, text);
    // The two appear together: neither is put in place before both are written.
    if (!options.namesOut.empty()) commitOutput(names);
    // The matrix is committed last, after the names file if there is one.
    commitOutput(out);
    return 0;
}

}  // namespace

// The action shares ownership of the options, which the parser fills only after this function has
// returned.
CommandAction defineDistances(CLI::App& command) {
    auto options = std::make_shared<DistancesOptions>();
    command
        .add_option("TREE", options->tree, "Newick or NEXUS file of one tree with branch lengths, - for standard input")
        ->required();
    command.add_option("--out", options->out, "Distance matrix, one row a line (default: standard output)");
    command.add_option("--names-out", options->namesOut, "Species in the order of the matrix, one name a line");
    command.add_option("--order", options->order,
                       "Species order from a list of names, one a line (default: the tree's tips left to right)");
    command.footer(
        "Distances are the sums of branch lengths between tips, written as the shortest decimals that read back "
        "exactly. A tree without branch lengths, with a name twice, or whose names differ from the --order list is "
        "refused.");
    return [options] { return runDistances(*options); };
}

}  // namespace vardelm
