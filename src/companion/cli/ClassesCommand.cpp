// `vardelm classes`: the distance classes a set of limits gives (bounds as
// applied, pair counts, species with a partner, empty classes flagged), or
// proposed limits with the lines to put into an answers file.
#include <cstdio>
#include <memory>

#include "companion/cli/ClassOptions.h"
#include "companion/files/CommandError.h"
#include "companion/files/OutputFile.h"
#include "companion/files/SpeciesFiles.h"
#include "companion/files/DistanceFile.h"
#include "companion/cli/Subcommands.h"
#include "companion/study/ClassProposals.h"
#include "companion/study/DistanceClasses.h"

namespace vardelm {

namespace {

struct ClassesOptions {
    std::string distances;
    std::string tree;
    std::size_t species = 0;
    ClassChoice classes;
};

std::string classTable(const std::vector<DistanceClass>& classes) {
    std::string text = "class  lower          upper          pairs      species  note\n";
    char line[256];
    bool anyEmpty = false;
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const DistanceClass& cls = classes[c];
        const bool empty = cls.pairs == 0;
        anyEmpty = anyEmpty || empty;
        std::snprintf(line, sizeof line, "%5zu  %-13s  %-13s  %9zu  %7zu  %s\n", c + 1, limitText(cls.lower).c_str(),
                      limitText(cls.upper).c_str(), cls.pairs, cls.speciesWithPartner, empty ? "EMPTY" : "");
        text += line;
    }
    text +=
        "\nClass C holds the pairs at distances d with lower <= d < upper (distances and limits in single\n"
        "precision; the first limit as raised by 0.001 for each limit typed).\n";
    if (anyEmpty)
        text +=
            "An EMPTY class has no pair: VARDELM2.EXE stops on it with failure 6 \"Overflow\"; vardelm analyse\n"
            "gives it empty cells.\n";
    return text;
}

int runClasses(ClassesOptions options) {
    if (options.distances.empty() == options.tree.empty())
        throw CommandError{"give the distances by one of --dist and --tree", kStatusUsage};
    std::vector<double> read;
    if (!options.tree.empty()) {
        NamedDistances tree = readTreeDistances(options.tree);
        options.species = tree.names.size();
        read = std::move(tree.distances.values);
    } else {
        if (options.species < 2) throw CommandError{"--species: at least 2 species are needed", kStatusUsage};
        read = readDistances(options.distances, options.species);
    }
    const std::vector<Real> distances = realDistances(read);
    const std::vector<Real> typed = typedLimits(options.classes, distances, options.species);
    const bool proposed = options.classes.limits.empty();
    if (proposed && typed.size() < 2) throw CommandError{"no pair of species to sort into classes"};
    std::string text;
    if (proposed) {
        const std::size_t asked = std::max(options.classes.equalPairs, options.classes.equalWidth);
        if (typed.size() - 1 < asked)
            text += "Ties among the distances leave room for " + std::to_string(typed.size() - 1) + " classes, not " +
                    std::to_string(asked) + ".\n\n";
        text += "Limits as typed: ";
        for (std::size_t k = 0; k < typed.size(); ++k) text += (k ? "," : "") + limitText(typed[k]);
        text += "\n\n";
    }
    text += classTable(sortIntoClasses(distances, options.species, adjustedLimits(typed)));
    if (proposed) {
        text += "\nLines for an answers file (number of classes, then each limit):\n";
        text += std::to_string(typed.size() - 1) + "\n";
        for (const Real limit : typed) text += limitText(limit) + "\n";
    }
    writeWholeFile("-", text);
    return 0;
}

}  // namespace

CommandAction defineClasses(CLI::App& command) {
    auto options = std::make_shared<ClassesOptions>();
    command.add_option("--dist", options->distances, "Distance matrix file (N x N values), - for standard input");
    command.add_option("--tree", options->tree, "Tree file (Newick or NEXUS) whose patristic distances replace --dist");
    command.add_option("--species", options->species, "Number of species N (known from --tree)");
    addClassOptions(command, options->classes, true);
    return [options] { return runClasses(*options); };
}

}  // namespace vardelm
