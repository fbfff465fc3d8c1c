// `vardelm analyse`: Moran's I of every simulation and class of a study, in
// double precision, written as the long CSV table.
#include <cstdio>
#include <map>
#include <memory>

#include "companion/cli/ClassOptions.h"
#include "companion/cli/Interrupt.h"
#include "companion/cli/ParallelRun.h"
#include "companion/cli/Progress.h"
#include "companion/cli/StudySelection.h"
#include "companion/cli/Subcommands.h"
#include "companion/files/ClassicFiles.h"
#include "companion/files/CommandError.h"
#include "companion/files/OutputFile.h"
#include "companion/files/StudyFiles.h"
#include "companion/study/BlockedCrossProducts.h"
#include "companion/study/DistanceClasses.h"
#include "companion/study/StudyCsv.h"
#include "companion/study/StudyPermutations.h"
#include "companion/study/TreeClasses.h"
#include "core/RunError.h"

namespace vardelm {

namespace {

struct AnalyseOptions {
    StudyFiles files;
    ClassChoice classes;
    std::string csv;
    std::string statistics;
    std::string correlograms;
    bool keepGoing = false;
    unsigned threads = 0;
    PermutationSettings permutations;
    std::string range;
    std::string alternative = "two-sided";
};

std::string classicFailure(const RunError& error) {
    return std::string(failureMessage(error.number)) + " (failure " + std::to_string(error.number) + ")";
}

// Simulations are computed in blocks and written in order after each block,
// so the CSV grows by whole simulations.
constexpr std::size_t kBlockPerThread = 16;

int runAnalyse(const AnalyseOptions& options) {
    if (!options.statistics.empty() && !options.classes.classic)
        throw CommandError{
            "--stats and --corr write the classic files, whose classes follow the classic rules: "
            "add --classic",
            kStatusUsage};
    checkStudySources(options.files);
    const std::optional<SimulationRange> range = parsedRange(options.range);
    watchForInterrupt();
    // A tree's classes and sums come from the tree itself, node by node; the
    // classic rules, the proposals and the permutations work on its matrix.
    const bool byNode = !options.files.tree.empty() && !options.classes.classic &&
                        !options.classes.limits.empty() && options.permutations.permutations == 0;
    StudyFiles files = options.files;
    files.treeMatrix = !byNode;
    StudyInput input = readStudy(files);
    if (options.files.prune)
        std::fprintf(stderr,
                     "vardelm analyse: --prune dropped %zu of the tree's %zu tips, which the data does not name\n",
                     input.droppedTips, input.droppedTips + input.species);
    if (input.species < 2) throw CommandError{"at least 2 species are needed", kStatusUsage};
    if (range && !options.statistics.empty())
        throw CommandError{"--stats and --corr hold a whole study; they cannot be written for a --range", kStatusUsage};
    if (range) restrictToStudyRange(input, *range);
    const RuleSet rules = options.classes.rules();
    const Alternative alternative = *alternativeNamed(options.alternative);
    const std::vector<double> distances = comparedDistances(options.classes, input.distances);
    const ChosenClasses chosen = chooseClasses(options.classes, distances, input.species);
    if (!chosen.note.empty()) std::fprintf(stderr, "vardelm analyse: %s\n", chosen.note.c_str());
    TreeClasses nodeClasses;
    if (byNode) nodeClasses = treeClasses(input.tree, input.tipOfSpecies, chosen.limits);
    ClassSorting sorting =
        byNode ? std::move(nodeClasses.sorting) : sortIntoClasses(distances, input.species, chosen.limits);
    reportSorting("analyse", sorting, rules);
    // A matrix's pairs are summed from partner lists, which replace the pair lists.
    std::vector<PartnerLists> partnerLists;
    if (!byNode) partnerLists = partnerListsOf(input.species, sorting.classes);
    for (DistanceClass& c : sorting.classes) c.pairList = {};
    const std::vector<DistanceClass>& classes = sorting.classes;

    const bool withClassic = !options.statistics.empty();
    bool classicActive = withClassic;
    ClassicFiles classic;
    classic.statistics = options.statistics;
    classic.correlograms = options.correlograms;
    // Stops the classic files where the classic run stops: the command with
    // them, or (with --keep-going) only the classic files.
    const auto classicStopped = [&](const RunError& error, const std::string& where) {
        const std::string message =
            "classic files: " + where + classicFailure(error) + "; they hold what the classic run would have written";
        if (!options.keepGoing)
            throw CommandError{message + " (--keep-going carries on without them)", static_cast<int>(error.number)};
        std::fprintf(stderr, "vardelm analyse: %s; the CSV goes on\n", message.c_str());
        classicActive = false;
    };
    if (withClassic) {
        try {
            startClassicFiles(classic, input, chosen.typed);
        } catch (const RunError& error) {
            classicStopped(error, "");
        }
    }

    OutputFile csv;
    openOutput(csv, options.csv);
    writeOutput(csv, csvHeader(options.permutations.permutations > 0));

    const unsigned threads = threadCount(options.threads);
    const std::size_t block = std::max<std::size_t>(kBlockPerThread * threads, 64);
    std::vector<std::string> texts(block);
    Progress progress = startProgress(input.simulations);
    std::size_t done = 0;
    while (done < input.simulations && !interruptRequested()) {
        const std::size_t count = std::min(block, input.simulations - done);
        // Each work item is a group of simulations summed side by side.
        const std::size_t groups = (count + kSimulationLanes - 1) / kSimulationLanes;
        runInParallel(groups, threads, [&](const std::size_t group) {
            const std::size_t first = group * kSimulationLanes;
            const std::size_t size = std::min(kSimulationLanes, count - first);
            std::vector<Deviations> deviations(size);
            for (std::size_t j = 0; j < size; ++j)
                deviations[j] = deviationsOf(simulationValues(input, done + first + j), input.species);
            std::vector<std::vector<double>> sums(size, std::vector<double>(classes.size()));
            if (byNode) {
                thread_local TreeSumsWork work;
                for (std::size_t j = 0; j < size; ++j) sums[j] = treeCrossProductSums(nodeClasses, deviations[j], work);
            } else {
                const std::vector<double> lanes = deviationLanes(deviations, input.species);
                double laneSums[kSimulationLanes];
                for (std::size_t c = 0; c < classes.size(); ++c) {
                    blockedCrossProductSums(partnerLists[c], lanes.data(), laneSums);
                    for (std::size_t j = 0; j < size; ++j) sums[j][c] = laneSums[j];
                }
            }
            for (std::size_t j = 0; j < size; ++j) {
                const std::size_t index = done + first + j;
                std::vector<StudyRow> rows =
                    simulationRows(input, classes, rules, index, deviations[j], sums[j], alternative);
                addPermutationTests(rows, partnerLists, simulationValues(input, index), input.species,
                                    options.permutations);
                std::string text;
                for (const StudyRow& row : rows) text += csvLine(row, options.permutations.permutations > 0);
                texts[first + j] = std::move(text);
            }
        });
        std::string text;
        for (std::size_t k = 0; k < count; ++k) {
            if (classicActive) {
                try {
                    appendClassicSimulation(classic, done + k);
                } catch (const RunError& error) {
                    // The results of the simulations before stay, as the
                    // classic files keep theirs.
                    if (!options.keepGoing) {
                        writeOutput(csv, text);
                        if (done + k > 0) commitOutput(csv);
                    }
                    classicStopped(error, "simulation " + std::to_string(done + k + 1) + ": ");
                }
            }
            text += texts[k];
        }
        writeOutput(csv, text);
        done += count;
        showProgress(progress, done);
    }
    finishProgress(progress);
    // Interrupted before any simulation was done, the run leaves nothing.
    if (done == 0 && input.simulations > 0) return kStatusInterrupted;
    commitOutput(csv);
    if (done < input.simulations) {
        std::fprintf(stderr, "vardelm analyse: interrupted after simulation %zu of %zu; the results hold those\n",
                     input.firstSimulation + done - 1, input.simulations);
        return kStatusInterrupted;
    }
    return 0;
}

}  // namespace

CommandAction defineAnalyse(CLI::App& command) {
    auto options = std::make_shared<AnalyseOptions>();
    command.add_option("--data", options->files.data, "Simulation data file (NSIM x N values), - for standard input")
        ->required();
    command.add_option("--dist", options->files.distances, "Distance matrix file (N x N values)");
    command.add_option("--tree", options->files.tree,
                       "Tree file (Newick or NEXUS) whose patristic distances replace --dist; --data then needs a "
                       "header row of species names");
    command.add_option("--names", options->files.names,
                       "Species of the --dist matrix, one name a line (or the species order for --tree); --data "
                       "then needs a header row of species names");
    command.add_flag("--prune", options->files.prune,
                     "Drop the tips of the --tree that --data does not name, as ape's drop.tip does (a node left "
                     "with one child joins its branches); a species of --data that the tree lacks is refused");
    command.add_option("--species", options->files.species, "Number of species N (known from --tree or --names)");
    command.add_option("--simulations", options->files.simulations,
                       "Number of simulations NSIM (known from a --data file with species names)");
    const std::map<std::string, SpeciesLayout> layouts = {{"rows", SpeciesLayout::rows},
                                                          {"columns", SpeciesLayout::columns}};
    command
        .add_option("--species-in", options->files.speciesLayout,
                    "Where --data holds the species: columns (one simulation a row, the default) or rows (one "
                    "simulation a column, as R's replicate() makes them); with --tree or --names, a file whose "
                    "first column names the species is read as rows without it")
        ->transform(CLI::CheckedTransformer(layouts, CLI::ignore_case));
    addClassOptions(command, options->classes);
    command.add_option("--csv", options->csv, "Results table, - for standard output")->required();
    auto* statistics =
        command.add_option("--stats", options->statistics,
                           "Also append the classic statistics file (I, SD, z per class; needs --classic)");
    auto* correlograms = command.add_option("--corr", options->correlograms,
                                            "Also append the classic correlogram file (needs --classic)");
    statistics->needs(correlograms);
    correlograms->needs(statistics);
    command.add_flag("--keep-going", options->keepGoing,
                     "Where the classic run would stop, stop only the classic files and finish the CSV");
    command.add_option("--threads", options->threads, "Threads to use (default: every core)");
    command.add_option("--permutations", options->permutations.permutations,
                       "Permutations K for a permutation p-value of I in every row (default: none)");
    command
        .add_option("--alternative", options->alternative,
                    "Alternative of the normal and the permutation p: two-sided (default), greater (positive "
                    "autocorrelation, I above E(I)) or less")
        ->check(CLI::IsMember({"two-sided", "greater", "less"}));
    command.add_option("--seed", options->permutations.seed,
                       "Seed of the permutations; a simulation's permutations depend on it and on the simulation's "
                       "number alone (default: 1)");
    command.add_option("--range", options->range,
                       "Analyse simulations A to B of the study only, numbered as in the whole study (A-B)");
    return [options] { return runAnalyse(*options); };
}

}  // namespace vardelm
