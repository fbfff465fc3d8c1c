// `vardelm simulate`: traits drawn along a tree under a model of evolution,
// many simulations at once, each reproducible from the seed and its number
// alone, written as the data file of a study.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iterator>
#include <memory>
#include <optional>

#include "companion/cli/Interrupt.h"
#include "companion/cli/NumberOptions.h"
#include "companion/cli/ParallelRun.h"
#include "companion/cli/Progress.h"
#include "companion/cli/StudySelection.h"
#include "companion/cli/Subcommands.h"
#include "companion/files/CommandError.h"
#include "companion/files/OutputFile.h"
#include "companion/files/SpeciesFiles.h"
#include "companion/files/SpeciesNames.h"
#include "companion/simulation/BranchTransitions.h"
#include "companion/simulation/TraitText.h"
#include "companion/simulation/TraitWalk.h"
#include "companion/tree/TreeFile.h"

namespace vardelm {

namespace {

// The position of a parameter here is also its position in parameterText, parameterOption and the
// help texts of defineSimulate, so one added or moved here must be added or moved there too.
constexpr TraitParameter kAllParameters[] = {TraitParameter::Sigma2,     TraitParameter::Root,
                                             TraitParameter::Alpha,      TraitParameter::Theta,
                                             TraitParameter::RateChange, TraitParameter::Lambda,
                                             TraitParameter::Kappa,      TraitParameter::Delta};

// The options as typed. The option parser writes into these fields through references taken in
// defineSimulate, so the object must stay where it is until the command has run.
struct SimulateOptions {
    std::string tree;
    std::string model;
    // Kept as text because --root also takes a word, and because messages quote what was typed.
    std::string parameterText[std::size(kAllParameters)];
    // Asked whether an option was given at all, which its text alone does not tell apart from an
    // empty value.
    CLI::Option* parameterOption[std::size(kAllParameters)] = {};
    std::size_t simulations = 0;
    std::uint64_t seed = 1;
    std::string out;
    std::string range;
    std::string speciesIn = "columns";
    bool classic = false;
    std::string order;
    std::string namesOut;
    unsigned threads = 0;
};

[[noreturn]] void refuse(const std::string& message) { throw CommandError{message, kStatusUsage}; }

// The number of one parameter option, or a usage error that quotes the option and its text: first
// for text that is not wholly a number, then for a value parameterProblem objects to.
double parameterValue(const TraitParameter parameter, const std::string& text) {
    const std::string option = traitParameterOption(parameter);
    std::string_view digits = text;
    // std::from_chars takes a leading minus but no leading plus, so "+0.5" is read as "0.5".
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot use, so "1.5x" parses as 1.5 with the end
    // short of the text; comparing the ends refuses it. A number too large for a double comes back
    // as an error.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        refuse(option + " " + text + ": not a number");
    const std::string problem = parameterProblem(parameter, value);
    if (!problem.empty()) refuse(option + " " + text + ": " + problem);
    return value;
}

// The model and its parameters from the options, each checked: a parameter
// the model has no use for, or one it needs and was not given, is refused
// rather than ignored or guessed.
TraitModel chosenModel(const SimulateOptions& options) {
    const std::optional<TraitModelKind> kind = traitModelNamed(options.model);
    if (!kind) refuse("--model " + options.model + ": no such model; choose one of " + traitModelNames());
    TraitModel model;
    model.kind = *kind;
    const std::vector<TraitParameter> required = requiredParameters(*kind);
    const std::vector<TraitParameter> optional = optionalParameters(*kind);
    const auto listed = [](const std::vector<TraitParameter>& list, TraitParameter p) {
        return std::find(list.begin(), list.end(), p) != list.end();
    };
    // Tells a typed --root 0 from no --root, which the value in the model could not.
    bool rootGiven = false;
    for (std::size_t k = 0; k < std::size(kAllParameters); ++k) {
        const TraitParameter parameter = kAllParameters[k];
        const std::string option = traitParameterOption(parameter);
        const bool given = options.parameterOption[k] && options.parameterOption[k]->count() > 0;
        if (!given) {
            if (listed(required, parameter)) refuse("model " + options.model + " needs " + option);
            continue;
        }
        if (!listed(required, parameter) && !listed(optional, parameter))
            refuse(option + " does not apply to model " + options.model);
        const std::string& text = options.parameterText[k];
        // Taken before the text is parsed, since the word is not a number; rootGiven stays false
        // on this path.
        if (parameter == TraitParameter::Root && text == "stationary") {
            if (*kind != TraitModelKind::OrnsteinUhlenbeck)
                refuse("--root stationary: only model ou has a stationary distribution");
            model.stationaryRoot = true;
            continue;
        }
        const double value = parameterValue(parameter, text);
        switch (parameter) {
            case TraitParameter::Sigma2: model.sigma2 = value; break;
            case TraitParameter::Root:
                model.root = value;
                rootGiven = true;
                break;
            case TraitParameter::Alpha: model.alpha = value; break;
            case TraitParameter::Theta: model.theta = value; break;
            case TraitParameter::RateChange: model.rateChange = value; break;
            case TraitParameter::Lambda: model.lambda = value; break;
            case TraitParameter::Kappa: model.kappa = value; break;
            case TraitParameter::Delta: model.delta = value; break;
        }
    }
    // Settled after the loop because these rules join two parameters: --root comes before --alpha
    // and --theta in kAllParameters, so their values are not yet known when it is read.
    if (*kind == TraitModelKind::OrnsteinUhlenbeck) {
        // The stationary variance is sigma^2 / (2 alpha), which has no finite value at alpha 0.
        if (model.stationaryRoot && model.alpha == 0)
            refuse("--root stationary: at --alpha 0 the process has no stationary distribution");
        // With --theta 5 and no --root the walk starts at 5; with --root 0 it starts at 0. A
        // stationary root gets theta here as well.
        if (!rootGiven) model.root = model.theta;
    }
    return model;
}

// The model and the parameters given, as typed, for messages.
std::string modelShown(const SimulateOptions& options) {
    std::string shown = "--model " + options.model;
    for (std::size_t k = 0; k < std::size(kAllParameters); ++k)
        if (options.parameterOption[k] && options.parameterOption[k]->count() > 0)
            shown += std::string(" ") + traitParameterOption(kAllParameters[k]) + " " + options.parameterText[k];
    return shown;
}

// Whether two names lead to one file, by spelling or, through links and other paths, on disk. An
// option left out (empty) and a standard stream ("-") match nothing here; checkFiles compares the
// streams itself.
bool sameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty() || a == "-" || b == "-") return false;
    // With an error code, equivalent returns false instead of throwing when a file cannot be
    // looked up, as with an output not yet made.
    std::error_code error;
    return a == b || std::filesystem::equivalent(a, b, error);
}

// Refuses clashing file options before anything is read or opened, so that a mistake costs no work
// and touches no file.
void checkFiles(const SimulateOptions& options) {
    if (options.tree == "-" && options.order == "-")
        refuse("the tree and --order cannot both be standard input");
    if (options.out == "-" && options.namesOut == "-")
        refuse("--out and --names-out cannot both be standard output");
    // Holds both outputs against both inputs, so that a result cannot replace the tree or the
    // species list it was made from.
    for (const std::string* output : {&options.out, &options.namesOut})
        for (const auto& [input, what] : {std::pair{&options.tree, "--tree"}, std::pair{&options.order, "--order"}})
            if (sameFile(*output, *input))
                refuse(*output + ": names the " + what + " file; give another output name");
    if (sameFile(options.out, options.namesOut)) refuse("--out and --names-out name the same file");
    if (options.speciesIn != "columns" && options.speciesIn != "rows")
        refuse("--species-in " + options.speciesIn + ": give rows or columns");
    if (options.classic && options.speciesIn == "rows")
        refuse("--species-in rows: the classic data file holds one simulation a row (leave out --classic or this)");
}

// Reads the tree and checks its branch lengths, turning either failure into a CommandError that
// names --tree.
Tree readUsableTree(const std::string& path, const unsigned threads) {
    Tree tree;
    try {
        // The first request for the run's pool fixes its size; this one comes to the same thread
        // count as the drawing loops ask for later.
        tree = readTreeFile(path, {poolWork(threads)});
    } catch (const TreeFileError& error) {
        throw CommandError{std::string("--tree: ") + error.what()};
    }
    const std::string problem = branchLengthProblem(tree);
    if (!problem.empty()) throw CommandError{"--tree " + path + ": " + problem};
    return tree;
}

// The tree's tips in the order of the output: the tree's own, or the --order list's.
std::vector<std::size_t> outputTips(const Tree& tree, const std::string& order) {
    // Entry k is the tip written at place k, starting as the identity: 0, 1, 2 and so on.
    std::vector<std::size_t> tips(tree.tipNode.size());
    for (std::size_t k = 0; k < tips.size(); ++k) tips[k] = k;
    if (order.empty()) return tips;
    try {
        return matchSpecies(readNamesFile(order), tree.tipNames, "the --order list " + order, "the tree");
    } catch (const SpeciesNameError& error) {
        throw CommandError{error.what(), kStatusUsage};
    }
}

// Simulations are drawn in blocks of several per thread and written in order
// after each block, keeping the text of a block to a few million values.
std::size_t blockSize(const unsigned threads, const std::size_t species) {
    // About a million values a thread, held between 1 and 16 simulations: 1,000 species would
    // allow 1,048 and get 16, 200,000 get 5, and 2 million, where the division gives 0, get 1.
    const std::size_t perThread = std::clamp<std::size_t>((std::size_t{1} << 20) / std::max<std::size_t>(species, 1),
                                                          1, 16);
    // With 8 threads and 200,000 species a block is 40 simulations. It is never 0, as threadCount
    // gives at least 1, so the drawing loops always advance.
    return perThread * threads;
}

// Reports a run stopped by a signal and gives its exit status. Callers return this before
// commitOutput, and must have no write still under way.
int interrupted(const SimulateOptions& options, const std::size_t done) {
    std::fprintf(stderr, "vardelm simulate: interrupted after %zu simulations; %s\n", done,
                 options.out == "-" ? "standard output holds those" : (options.out + " was not written").c_str());
    return kStatusInterrupted;
}

// Checks the options first, then reads the tree, works out the transitions and draws. Both layouts
// draw in blocks and look for a signal between them; the output is committed only after the last
// simulation is written.
int runSimulate(const SimulateOptions& options) {
    checkFiles(options);
    const TraitModel model = chosenModel(options);
    std::optional<SimulationRange> range = parsedRange(options.range);
    if (range) {
        const std::string problem = rangeProblem(*range, options.simulations);
        if (!problem.empty()) refuse("--range " + options.range + ": " + problem);
    } else {
        // Ranges count from 1 and include both ends, so this is the whole study.
        range = SimulationRange{1, options.simulations};
    }
    const Tree tree = readUsableTree(options.tree, options.threads);
    const std::vector<std::size_t> tips = outputTips(tree, options.order);
    std::vector<std::string> names;
    std::vector<std::size_t> tipNodes;
    // names and tipNodes run side by side in output order: place k of every row or column belongs
    // to names[k] and takes its value from node tipNodes[k].
    for (const std::size_t tip : tips) {
        names.push_back(tree.tipNames[tip]);
        tipNodes.push_back(tree.tipNode[tip]);
    }
    // Worked out once, before any thread draws; a model that does not fit this tree is reported
    // with the parameters as typed.
    BranchTransitions steps;
    try {
        steps = branchTransitions(tree, model);
    } catch (const TransitionError& error) {
        throw CommandError{modelShown(options) + " on " + options.tree + ": " + error.what(), kStatusUsage};
    }
    // From here SIGINT and SIGTERM no longer end the process but only set the flag, so it is
    // installed just before the loops that look at it.
    watchForInterrupt();

    const std::size_t species = tipNodes.size();
    // Both ends count: 11 to 20 gives 20 + 1 - 11 = 10 simulations.
    const std::size_t count = range->last + 1 - range->first;
    const unsigned threads = threadCount(options.threads);
    // Draws one simulation for the whole tree and copies out its tips in output order. `number`
    // counts within the whole study, not within the range, which is what makes a shard agree with
    // the full run.
    const auto simulateTips = [&](const std::size_t number, std::span<double> values) {
        // Made anew in each call, so that simulations drawn side by side share no working memory.
        std::vector<double> nodeValues(steps.parent.size());
        simulateNodes(steps, options.seed, number, nodeValues);
        for (std::size_t k = 0; k < species; ++k) values[k] = nodeValues[tipNodes[k]];
    };

    OutputFile out;
    openOutput(out, options.out);
    Progress progress = startProgress(count);
    std::size_t done = 0;
    if (options.speciesIn == "rows") {
        // Every species' row spans all simulations: all are drawn first.
        std::vector<double> values(count * species);
        const std::size_t block = blockSize(threads, species);
        // Looked at between blocks only: a block once begun is finished, and `done` counts whole
        // simulations.
        while (done < count && !interruptRequested()) {
            const std::size_t now = std::min(block, count - done);
            runInParallel(now, threads, [&](const std::size_t k) {
                // Each simulation fills its own stretch of the table, so the threads need no lock.
                // With 5 species, done = 16 and k = 2, it starts at value 90, and in a range from
                // 1 it is simulation 19.
                simulateTips(range->first + done + k, std::span(values).subspan((done + k) * species, species));
            });
            done += now;
            showProgress(progress, done);
        }
        finishProgress(progress);
        // Reports 0 whatever was drawn, because no row has been written yet.
        if (done < count) return interrupted(options, 0);
        writeOutput(out, simulationsHeader(range->first, count));
        // About a million values to a piece of text: with 1,000 simulations that is 1,048 species
        // rows, and with more than a million it is one.
        const std::size_t rowsPerItem = std::max<std::size_t>(1, (std::size_t{1} << 20) / std::max<std::size_t>(count, 1));
        // Rounded up, so that a last short piece is not lost: 2,500 species at 1,048 a piece make
        // 3 pieces.
        const std::size_t items = (species + rowsPerItem - 1) / rowsPerItem;
        std::vector<std::string> texts(items);
        // Each item appends its rows to its own string, in species order; writing the strings in
        // item order below then gives the same file whichever thread finished first.
        runInParallel(items, threads, [&](const std::size_t item) {
            for (std::size_t s = item * rowsPerItem; s < std::min(species, (item + 1) * rowsPerItem); ++s)
                appendSpeciesRow(texts[item], names[s], values, species, s, count);
        });
        for (const std::string& text : texts) writeOutput(out, text);
    } else {
        if (!options.classic) writeOutput(out, speciesHeader(names));
        // One block is written while the next is drawn.
        const std::size_t block = blockSize(threads, species);
        // `texts` is filled by the pool while `written` is read by the writer; the two trade
        // places after each block, and clearing a string usually keeps its memory for the next
        // one.
        std::vector<std::string> texts(block), written(block);
        // Declared after the buffers, so that if drawing throws it is destroyed first: the future
        // of std::async waits for its task, which still uses `written` and `out`.
        std::future<void> writing;
        while (done < count && !interruptRequested()) {
            // The last block may be short; strings from `now` on can then hold rows of an earlier
            // block and must not be written.
            const std::size_t now = std::min(block, count - done);
            runInParallel(now, threads, [&](const std::size_t k) {
                std::vector<double> values(species);
                simulateTips(range->first + done + k, values);
                texts[k].clear();
                if (options.classic)
                    appendClassicRow(texts[k], values);
                else
                    appendCsvRow(texts[k], values);
            });
            // Waits for the block before, which keeps the rows in order and frees `written` for
            // the swap, and throws here any error that writing met.
            if (writing.valid()) writing.get();
            std::swap(texts, written);
            // `now` is captured by value because the task outlives this pass of the loop; `out`
            // and `written` are left alone by this thread until get() returns.
            writing = std::async(std::launch::async, [&out, &written, now] {
                for (std::size_t k = 0; k < now; ++k) writeOutput(out, written[k]);
            });
            done += now;
            showProgress(progress, done);
        }
        // The last block may still be on its way out; it must be finished before the output is
        // committed or the count of an interrupted run is reported.
        if (writing.valid()) writing.get();
        finishProgress(progress);
        // A signal that comes during the last block finds done equal to count, and the run ends as
        // a complete one.
        if (done < count) return interrupted(options, done);
    }
    commitOutput(out);
    // Written after the commit, so an interrupted run leaves no list of names.
    if (!options.namesOut.empty()) writeWholeFile(options.namesOut, namesText(names));
    return 0;
}

}  // namespace

// Declares the options of the command and returns the action that runs it; nothing is read or
// checked here beyond what the option parser does while parsing.
CommandAction defineSimulate(CLI::App& command) {
    // Shared with the returned action, which keeps the fields alive after this function returns,
    // while the parser fills them and the command runs.
    auto options = std::make_shared<SimulateOptions>();
    command
        .add_option("--tree", options->tree,
                    "Newick or NEXUS file of one tree with branch lengths, - for standard input")
        ->required();
    command.add_option("--model", options->model, "Model of evolution: " + traitModelNames())->required();
    // In the order of kAllParameters, since the loop below pairs them by position.
    const char* help[] = {
        "Rate sigma^2 of every model; the variance of white noise (default: 1)",
        "Value at the root, the mean of white noise (default: 0; for ou: theta), or for ou 'stationary': drawn "
        "from the stationary distribution",
        "ou: strength of the pull towards theta, 0 or more (0 is Brownian motion)",
        "ou: the optimum theta",
        "eb: rate change a, the rate at depth t being sigma^2 e^(a t); below 0 for an early burst",
        "lambda: Pagel's lambda within [0, 1], multiplying the shared part of the tips' paths",
        "kappa: Pagel's kappa, 0 or more, the power of every branch length",
        "delta: Pagel's delta, above 0, the power of every node's depth",
    };
    // Added without a check of their own: whether a parameter is needed or allowed depends on
    // --model, so chosenModel decides once all options are known.
    for (std::size_t k = 0; k < std::size(kAllParameters); ++k)
        options->parameterOption[k] =
            command.add_option(traitParameterOption(kAllParameters[k]), options->parameterText[k], help[k]);
    addCountOption(command, "--simulations", options->simulations, "Number of simulations of the study")->required();
    addCountOption(command, "--seed", options->seed,
                       "Seed; a simulation's values depend on it, the model and the simulation's number alone "
                       "(default: 1)");
    command.add_option("--out", options->out, "Output file, - for standard output")->required();
    command.add_option("--range", options->range,
                       "Simulations A to B of the study only, numbered as in the whole study (A-B)");
    command.add_option("--species-in", options->speciesIn,
                       "columns: a header of species names, one simulation a row (default); rows: one species a "
                       "row, one simulation a column");
    command.add_flag("--classic", options->classic,
                     "Write the classic data file instead: one simulation a line of N values, no names");
    command.add_option("--order", options->order,
                       "Species order from a list of names, one a line (default: the tree's tips left to right)");
    command.add_option("--names-out", options->namesOut, "Species in the order of the output, one name a line");
    addThreadsOption(command, options->threads);
    command.footer(
        "Every branch is crossed by the exact transition of the model, and every value is written as the shortest "
        "decimal that reads back exactly. Shards of a study (--range) and any --threads give the same values byte "
        "for byte.");
    return [options] { return runSimulate(*options); };
}

}  // namespace vardelm
