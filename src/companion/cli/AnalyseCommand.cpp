// `vardelm analyse`: Moran's I of every simulation and class of a study, in
// double precision, written as the long CSV table.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <new>

#include "companion/cli/ClassOptions.h"
#include "companion/cli/ClassicRun.h"
#include "companion/cli/Interrupt.h"
#include "companion/cli/NumberOptions.h"
#include "companion/cli/ParallelRun.h"
#include "companion/cli/Progress.h"
#include "companion/cli/StudySelection.h"
#include "companion/cli/Subcommands.h"
#include "companion/files/CommandError.h"
#include "companion/files/CommandFiles.h"
#include "companion/files/OutputFile.h"
#include "companion/files/StudyFiles.h"
#include "companion/study/DistanceClasses.h"
#include "companion/study/StudyAnalysis.h"
#include "companion/study/StudyCsv.h"
#include "companion/study/StudyPermutations.h"
#include "host/HostMemory.h"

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

// The study's analysis, and the limits as typed for the classic files.
struct Analysis : StudyAnalysis {
    std::vector<Real> typedLimits;
};

std::string gigabytes(const double bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3g GB", bytes / 1e9);
    return text;
}

// Refusals that need no file read: the options, and the files named.
void checkAnalyseOptions(const AnalyseOptions& options) {
    if (!options.statistics.empty() && !options.classes.classic)
        throw CommandError{
            "--stats and --corr write the classic files, whose classes follow the classic rules: "
            "add --classic",
            kStatusUsage};
    checkStudySources(options.files);
    if (parsedRange(options.range) && !options.statistics.empty())
        throw CommandError{"--stats and --corr hold a whole study; they cannot be written for a --range", kStatusUsage};
    checkCommandFiles({{"--data", options.files.data},
                       {"--dist", options.files.distances},
                       {"--tree", options.files.tree},
                       {"--names", options.files.names}},
                      {{"--csv", options.csv}, {"--stats", options.statistics}, {"--corr", options.correlograms}});
}

void prepareAnalysis(const AnalyseOptions& options, Analysis& analysis) {
    analysis.byNode = sumsByNode(!options.files.tree.empty(), options.classes.rules(), !options.classes.limits.empty());
    StudyFiles files = options.files;
    files.treeMatrix = !analysis.byNode;
    files.work = poolWork(options.threads);
    // The classic files take the whole matrix; vardelm's classes, the pairs a < b.
    files.upperDistancesOnly = options.statistics.empty();
    // The classic rules read the plain number files as the classic program does.
    if (options.classes.classic) files.numberRules = NumberRules::classic;
    analysis.input = readStudy(files);
    StudyInput& input = analysis.input;
    if (options.files.prune)
        std::fprintf(stderr,
                     "vardelm analyse: --prune dropped %zu of the tree's %zu tips, which the data does not name\n",
                     input.droppedTips, input.droppedTips + input.species);
    if (input.species < 2) throw CommandError{"at least 2 species are needed", kStatusUsage};
    if (const std::optional<SimulationRange> range = parsedRange(options.range)) restrictToStudyRange(input, *range);
    analysis.rules = options.classes.rules();
    analysis.alternative = *alternativeNamed(options.alternative);
    // The classic rules compare the distances rounded to single precision.
    const std::vector<double> rounded =
        options.classes.classic ? comparedDistances(options.classes, input.distances) : std::vector<double>{};
    const PairDistances distances =
        options.classes.classic ? squareDistances(rounded, input.species) : pairDistancesOf(input);
    const ChosenClasses chosen = chooseClasses(options.classes, distances, files.work);
    if (!chosen.note.empty()) std::fprintf(stderr, "vardelm analyse: %s\n", chosen.note.c_str());
    analysis.typedLimits = chosen.typed;
    // The part of a matrix that only the classes read is let go row by row
    // as they are made, so that it and the partner lists are not held whole
    // at once.
    RowsDone releaseRows;
    if (!options.classes.classic && input.distances.empty() && !input.upperDistances.empty())
        releaseRows = [&distances, released = std::size_t{0}](const std::size_t row) mutable {
            releasePages(distances.row(released), distances.row(row));
            released = row;
        };
    try {
        sortStudyClasses(analysis, distances, chosen.limits, files.work, releaseRows);
    } catch (const std::bad_alloc&) {
        // The partner lists of a matrix's classes hold every pair.
        const double pairs = static_cast<double>(input.species) * static_cast<double>(input.species - 1) / 2;
        const double listBytes =
            8 * pairs + 4.0 * static_cast<double>(input.species + 1) * static_cast<double>(chosen.limits.classes());
        throw CommandError{"not enough memory for the partner lists of the classes (about " + gigabytes(listBytes) +
                           ")"};
    }
    // Only the classic files read the distances again.
    input.upperDistances = {};
    if (options.statistics.empty()) input.distances = {};
    reportSorting("analyse", analysis.sorting, analysis.rules);
    analysis.permutations = options.permutations;
    analysis.permutations.checkpoint = stopIfInterrupted;
}

// The CSV lines of the simulations `first` to `first` + `size` - 1, whose
// class sums are formed side by side, into `texts`; each simulation's
// `finished` is set once its text is done. An interrupt leaves the rest.
// `permutationWork` shares out each simulation's permutations.
void analyseGroup(const Analysis& analysis, const std::size_t first, const std::size_t size, std::string* texts,
                  char* finished, const ParallelWork& permutationWork = {}) {
    stopIfInterrupted();
    const bool withP = analysis.permutations.permutations > 0;
    std::vector<std::vector<StudyRow>> rows = analyseSimulationGroup(analysis, first, size, permutationWork);
    for (std::size_t j = 0; j < size; ++j) {
        std::string text;
        for (const StudyRow& row : rows[j]) text += csvLine(row, withP);
        texts[j] = std::move(text);
        finished[j] = 1;
    }
}

// Simulations are computed in blocks and written in order, each block's
// lines while the next block is computed, so the CSV grows by whole
// simulations.
constexpr std::size_t kBlockPerThread = 16;

// Analyses the simulations from the first on, block by block, until all are
// done or an interrupt is noted; the classic files follow the CSV
// simulation by simulation. The simulations done, all in the CSV.
std::size_t analyseSimulations(const Analysis& analysis, ClassicRun& classic, OutputFile& csv, const unsigned threads) {
    WorkerPool& pool = runPool(threads);
    const unsigned wanted = threadCount(threads);
    if (pool.size() < wanted)
        std::fprintf(stderr, "vardelm analyse: %u of %u threads could be started; the run goes on with them\n",
                     pool.size(), wanted);
    const std::size_t simulations = analysis.input.simulations;
    const std::size_t block = std::max<std::size_t>(kBlockPerThread * pool.size(), 64);
    std::vector<std::string> texts(block);
    std::vector<char> finished(block);
    // The lines of the block before, written by the first item of the next.
    std::string pending;
    Progress progress = startProgress(simulations);
    std::size_t done = 0;
    while (done < simulations && !interruptRequested()) {
        const std::size_t count = std::min(block, simulations - done);
        std::fill(finished.begin(), finished.end(), 0);
        // Each work item is a group of simulations summed side by side; by
        // node, groups small enough to give every thread one, and with
        // permutations, whose walks hold the lanes, one simulation each.
        const std::size_t lanes =
            !analysis.byNode ? kSimulationLanes
            : analysis.permutations.permutations > 0
                ? 1
                : std::clamp<std::size_t>((count + pool.size() - 1) / pool.size(), 1, kSimulationLanes);
        const std::size_t groups = (count + lanes - 1) / lanes;
        // With permutations, the groups that would leave threads idle in
        // the block's last round run after the others, one after another,
        // each simulation's permutations shared out over the threads (an
        // item of the pool could not run items on the other threads).
        const std::size_t shared = analysis.permutations.permutations > 0 ? groups % pool.size() : 0;
        const std::size_t apart = groups - shared;
        const std::size_t writing = pending.empty() ? 0 : 1;
        pool.run(writing + apart, [&](const std::size_t item) {
            if (item < writing) {
                writeOutput(csv, pending);
                return;
            }
            const std::size_t first = (item - writing) * lanes;
            try {
                analyseGroup(analysis, done + first, std::min(lanes, count - first), &texts[first], &finished[first]);
            } catch (const WorkInterrupted&) {}
        });
        pending.clear();
        if (shared > 0) {
            const ParallelWork permutationWork = poolWork(threads);
            for (std::size_t group = apart; group < groups; ++group) {
                const std::size_t first = group * lanes;
                try {
                    analyseGroup(analysis, done + first, std::min(lanes, count - first), &texts[first],
                                 &finished[first], permutationWork);
                } catch (const WorkInterrupted&) {
                    break;
                }
            }
        }
        // The simulations finished from the block's start on are kept.
        std::size_t kept = 0;
        while (kept < count && finished[kept]) ++kept;
        for (std::size_t k = 0; k < kept; ++k) {
            if (interruptRequested()) {
                kept = k;
                break;
            }
            try {
                appendClassicRun(classic, done + k);
            } catch (const CommandError&) {
                // The CSV keeps the simulations before, as the classic files
                // keep theirs.
                writeOutput(csv, pending);
                if (done + k > 0) commitOutput(csv);
                throw;
            }
            pending += texts[k];
        }
        done += kept;
        showProgress(progress, done);
        if (kept < count) break;
    }
    writeOutput(csv, pending);
    finishProgress(progress);
    return done;
}

int runAnalyse(const AnalyseOptions& options) {
    checkAnalyseOptions(options);
    watchForInterrupt();
    OutputFile csv;
    openOutput(csv, options.csv);
    Analysis analysis;
    prepareAnalysis(options, analysis);
    const StudyInput& input = analysis.input;
    ClassicRun classic;
    try {
        startClassicRun(classic, options.statistics, options.correlograms, options.keepGoing, input,
                        analysis.typedLimits);
    } catch (const std::bad_alloc&) {
        throw CommandError{"not enough memory for the tables of the classic files (about " +
                           gigabytes(4.0 * static_cast<double>(input.species) *
                                     static_cast<double>(input.simulations + input.species)) +
                           ")"};
    }
    writeOutput(csv, csvHeader(analysis.permutations.permutations > 0));
    const std::size_t done = analyseSimulations(analysis, classic, csv, options.threads);
    if (done == input.simulations) {
        commitOutput(csv);
        return 0;
    }
    // Interrupted before any simulation was done, the run leaves nothing.
    if (done == 0) {
        std::fprintf(stderr, "vardelm analyse: interrupted before the first simulation was done; nothing written\n");
        return kStatusInterrupted;
    }
    commitOutput(csv);
    std::fprintf(stderr, "vardelm analyse: interrupted after simulation %zu of %zu; the results hold those\n",
                 input.firstSimulation + done - 1, input.simulations);
    return kStatusInterrupted;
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
    addCountOption(command, "--species", options->files.species, "Number of species N (known from --tree or --names)");
    addCountOption(command, "--simulations", options->files.simulations,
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
    addThreadsOption(command, options->threads);
    addCountOption(command, "--permutations", options->permutations.permutations,
                   "Permutations K for a permutation p-value of I in every row (default: none)");
    command
        .add_option("--alternative", options->alternative,
                    "Alternative of the normal and the permutation p: two-sided (default), greater (positive "
                    "autocorrelation, I above E(I)) or less")
        ->check(CLI::IsMember({"two-sided", "greater", "less"}));
    addCountOption(command, "--seed", options->permutations.seed,
                   "Seed of the permutations; a simulation's permutations depend on it and on the simulation's "
                   "number alone (default: 1)");
    command.add_option("--range", options->range,
                       "Analyse simulations A to B of the study only, numbered as in the whole study (A-B)");
    return [options] { return runAnalyse(*options); };
}

}  // namespace vardelm
