// `vardelm classes`: the distance classes a set of limits gives (bounds as
// applied, pair counts, species with a partner, empty classes flagged), or
// proposed limits with the lines to put into an answers file.
#include <cstdio>
#include <memory>

#include "companion/cli/ClassOptions.h"
#include "companion/cli/NumberOptions.h"
#include "companion/cli/ParallelRun.h"
#include "companion/cli/Subcommands.h"
#include "companion/files/CommandError.h"
#include "companion/files/DistanceFile.h"
#include "companion/files/NamedStudy.h"
#include "companion/files/OutputFile.h"
#include "companion/files/SpeciesFiles.h"
#include "companion/study/DistanceClasses.h"
#include "companion/study/TreeClasses.h"
#include "companion/study/LimitList.h"
#include "companion/study/NumberText.h"

namespace vardelm {

namespace {

// An empty string means that the option was not given; runClasses tells from the empty ones where
// the distances come from.
struct ClassesOptions {
    std::string distances;
    std::string tree;
    std::string data;  // with --prune, the species the tree is pruned to
    bool prune = false;
    // Needed with --dist. When a matrix is built from a tree, runClasses overwrites it with the
    // number of tips in that matrix.
    std::size_t species = 0;
    ClassChoice classes;
    unsigned threads = 0;
};

// Needs at least one class, since the rows for pairs below and above take their limits from the
// first and the last class.
std::string classTable(const ClassSorting& sorting, const RuleSet rules) {
    const std::vector<DistanceClass>& classes = sorting.classes;
    std::string text = "class  lower          upper          pairs      species  mean distance  note\n";
    char line[320];
    bool anyEmpty = false;
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const DistanceClass& cls = classes[c];
        const bool empty = cls.pairs == 0;
        anyEmpty = anyEmpty || empty;
        // An empty class has no mean, so a dash fills the column.
        const std::string mean = empty ? "-" : doubleText(cls.meanDistance);
        std::snprintf(line, sizeof line, "%5zu  %-13s  %-13s  %9zu  %7zu  %-13s  %s", c + 1,
                      limitText(cls.lower, rules).c_str(), limitText(cls.upper, rules).c_str(), cls.pairs,
                      cls.speciesWithPartner, mean.c_str(), empty ? "EMPTY" : "");
        std::string row = line;
        // Padding and an empty note leave blanks at the end of the row, which are cut here. The
        // class number is in every row, so the search finds a character to stop at.
        row.erase(row.find_last_not_of(' ') + 1);
        text += row + "\n";
    }
    const std::size_t between = sorting.inNoClass - sorting.below - sorting.above;
    // The first limit stands in the upper column, as the bound these pairs lie under; in the row
    // for "above", the last limit stands in the lower column.
    std::snprintf(line, sizeof line, "below  %-13s  %-13s  %9zu\n", "", limitText(classes.front().lower, rules).c_str(),
                  sorting.below);
    text += line;
    std::snprintf(line, sizeof line, "above  %-13s  %-13s  %9zu\n", limitText(classes.back().upper, rules).c_str(), "",
                  sorting.above);
    text += line;
    if (between > 0) {
        std::snprintf(line, sizeof line, "between falling limits      %9zu\n", between);
        text += line;
    }
    if (rules == RuleSet::classic) {
        text +=
            "\nClassic rules: class C holds the pairs at distances d with lower <= d < upper (distances and\n"
            "limits in single precision; the first limit as raised by 0.001 for each limit typed).\n";
        if (anyEmpty)
            text +=
                "An EMPTY class has no pair: VARDELM2.EXE stops on it with failure 6 \"Overflow\"; vardelm analyse\n"
                "gives it empty cells.\n";
    } else {
        text +=
            "\nvardelm's rules: class C holds the pairs at distances d with lower <= d < upper, the last class\n"
            "also d = upper. Below and above count the pairs in no class.\n";
        if (anyEmpty) text += "An EMPTY class has no pair: vardelm analyse gives it empty cells.\n";
    }
    return text;
}

// Refuses option combinations that do not fit, then either sorts straight from the tree or builds
// the list of distances and sorts that. The options come by value because species may be filled in
// on the way.
int runClasses(ClassesOptions options) {
    // Equal emptiness means that both sources were given or neither.
    if (options.distances.empty() == options.tree.empty())
        throw CommandError{"give the distances by one of --dist and --tree", kStatusUsage};
    const RuleSet rules = options.classes.rules();
    // Unequal when --prune comes without --data, or --data without --prune.
    if (options.prune != !options.data.empty())
        throw CommandError{"--prune and --data go together: the tree is pruned to the species of --data", kStatusUsage};
    if (options.prune && options.tree.empty()) throw CommandError{"--prune needs a --tree to prune", kStatusUsage};
    // No list of distances is made on this path, so it takes given limits only: a proposal needs
    // the distances, the classic rules need them rounded, and --prune goes through the pruned
    // matrix below.
    if (!options.tree.empty() && !options.prune && !options.classes.limits.empty() && rules == RuleSet::vardelm) {
        // The classes of a tree come from the tree itself, node by node.
        const ParallelWork work = poolWork(options.threads);
        const Tree tree = readTree(options.tree, work);
        std::vector<std::size_t> tips(tree.tipNode.size());
        // Every tip takes part under its own index: 3 tips give 0, 1, 2.
        for (std::size_t t = 0; t < tips.size(); ++t) tips[t] = t;
        // Passing no distances works because chooseClasses reads them only for a proposal, and
        // limits were given here.
        const ChosenClasses chosen = chooseClasses(options.classes, {}, tips.size());
        const ClassSorting sorting = treeClasses(tree, tips, chosen.limits, work).sorting;
        reportSorting("classes", sorting, rules);
        writeWholeFile("-", classTable(sorting, rules));
        return 0;
    }
    std::vector<double> read;
    if (!options.tree.empty()) {
        std::size_t dropped = 0;
        NamedDistances tree = options.prune ? treeDistancesPrunedToData(options.tree, options.data, dropped)
                                            : readTreeDistances(options.tree);
        // names holds the tips that were kept, so 3 dropped and 20 kept read as 3 of the tree's 23
        // tips.
        if (options.prune)
            std::fprintf(stderr,
                         "vardelm classes: --prune dropped %zu of the tree's %zu tips, which the data does not name\n",
                         dropped, dropped + tree.names.size());
        options.species = tree.names.size();
        read = std::move(tree.distances.values);
    } else {
        // species starts at 0, so leaving --species out is refused here too. The parser cannot
        // require it, because --tree makes the number known.
        if (options.species < 2) throw CommandError{"--species: at least 2 species are needed", kStatusUsage};
        read = readDistances(options.distances, options.species,
                             rules == RuleSet::classic ? NumberRules::classic : NumberRules::companion,
                             poolWork(options.threads));
    }
    // Proposal and sorting get this same list. Limits proposed from unrounded distances could put
    // a pair that lies at a limit into the neighbouring class.
    const std::vector<double> distances = comparedDistances(options.classes, read);
    const ChosenClasses chosen = chooseClasses(options.classes, distances, options.species);
    const bool proposed = options.classes.limits.empty();
    std::string text;
    if (!chosen.note.empty()) text += chosen.note + ".\n\n";
    if (proposed) {
        text += rules == RuleSet::classic ? "Limits as typed: " : "Limits: ";
        // Commas join the limits so that the line can be given back to --limits; under the classic
        // rules these are the values before the first is raised.
        for (std::size_t k = 0; k < chosen.listed.size(); ++k)
            text += (k ? "," : "") + limitText(chosen.listed[k], rules);
        text += "\n\n";
    }
    const ClassSorting sorting = sortIntoClasses(distances, options.species, chosen.limits);
    // This throws when every class is empty. The text is written only afterwards, so a refused
    // sorting puts no table on standard output.
    reportSorting("classes", sorting, rules);
    text += classTable(sorting, rules);
    if (proposed && rules == RuleSet::classic) {
        text += "\nLines for an answers file (number of classes, then each limit):\n";
        text += std::to_string(chosen.typed.size() - 1) + "\n";
        for (const Real limit : chosen.typed) text += limitText(limit, rules) + "\n";
    }
    writeWholeFile("-", text);
    return 0;
}

}  // namespace

// The parser writes into the options after this function has returned, so they live on the heap,
// and the action's copy of the pointer keeps them alive until it runs.
CommandAction defineClasses(CLI::App& command) {
    auto options = std::make_shared<ClassesOptions>();
    command.add_option("--dist", options->distances, "Distance matrix file (N x N values), - for standard input");
    command.add_option("--tree", options->tree, "Tree file (Newick or NEXUS) whose patristic distances replace --dist");
    command.add_flag("--prune", options->prune,
                     "Drop the tips of the --tree that --data does not name, as analyse --prune does");
    command.add_option("--data", options->data,
                       "With --prune: the simulation data file whose header names the species to keep");
    addCountOption(command, "--species", options->species, "Number of species N (known from --tree)");
    addClassOptions(command, options->classes);
    addThreadsOption(command, options->threads);
    return [options] { return runClasses(*options); };
}

}  // namespace vardelm
