// `vardelm summary`: a study summarised from the CSV tables of `analyse`
// (several, such as shards, merged by simulation number) or from the two
// classic result files; as text, a CSV table, a text plot or an SVG picture.
#include <memory>

#include "companion/cli/NumberOptions.h"
#include "companion/cli/Subcommands.h"
#include "companion/files/CommandError.h"
#include "companion/files/CommandFiles.h"
#include "companion/files/OutputFile.h"
#include "companion/files/TextFile.h"
#include "companion/study/ClassicResults.h"
#include "companion/study/CorrelogramPicture.h"
#include "companion/study/MoranFormulas.h"
#include "companion/study/StudyCsv.h"
#include "companion/study/StudyTables.h"
#include "companion/study/SummaryReport.h"

namespace vardelm {

namespace {

std::string lineText(const StudyError& error) { return error.line ? ", line " + std::to_string(error.line) : ""; }

struct SummaryOptions {
    std::vector<std::string> tables;
    std::string statistics;
    std::string correlograms;
    std::size_t classes = 0;
    std::size_t species = 0;
    double alpha = 0.05;
    std::string alternative = "two-sided";
    std::string out;
    std::string svg;
    bool plot = false;
};

std::vector<StudyRow> readRows(const SummaryOptions& options) {
    if (!options.tables.empty()) {
        std::vector<StudyTable> tables;
        for (const std::string& path : options.tables) {
            const std::string name = path == "-" ? std::string("standard input") : path;
            try {
                tables.push_back({name, readStudyCsv(readWholeFile(path))});
            } catch (const StudyError& error) {
                throw CommandError{name + lineText(error) + ": " + error.what()};
            }
        }
        try {
            return rowsOfOneStudy(tables);
        } catch (const StudyError& error) {
            throw CommandError{error.what()};
        }
    }
    if (options.statistics.empty() || options.correlograms.empty() || options.classes == 0)
        throw CommandError{"give CSV tables of analyse, or --stats, --corr and --classes", kStatusUsage};
    try {
        return readClassicResults(readWholeFile(options.statistics), readWholeFile(options.correlograms),
                                  options.classes,
                                  options.species ? std::optional<std::size_t>(options.species) : std::nullopt,
                                  *alternativeNamed(options.alternative));
    } catch (const StudyError& error) {
        const std::string file = error.input == StudyInputKind::statisticsFile    ? "--stats " + options.statistics
                                 : error.input == StudyInputKind::correlogramFile ? "--corr " + options.correlograms
                                                                                  : std::string("--classes");
        throw CommandError{file + lineText(error) + ": " + error.what()};
    }
}

int runSummary(const SummaryOptions& options) {
    if (!(options.alpha > 0 && options.alpha < 1)) throw CommandError{"--alpha must lie between 0 and 1", kStatusUsage};
    std::vector<CommandFile> inputs;
    for (const std::string& table : options.tables) inputs.push_back({"the table", table});
    inputs.push_back({"--stats", options.statistics});
    inputs.push_back({"--corr", options.correlograms});
    checkCommandFiles(inputs, {{"--out", options.out}, {"--svg", options.svg}});
    OutputFile svg;
    if (!options.svg.empty()) openOutput(svg, options.svg);
    OutputFile out;
    if (!options.out.empty()) openOutput(out, options.out);
    std::vector<Correlogram> correlograms;
    const std::vector<StudyRow> rows = readRows(options);
    try {
        correlograms = correlogramsOf(rows);
    } catch (const StudyError& error) {
        throw CommandError{error.what()};
    }
    if (correlograms.empty()) throw CommandError{"the results hold no simulation"};
    StudySummary summary = summariseStudy(correlograms, options.alpha);
    if (options.species >= 2)
        for (ClassSummary& c : summary.classes) c.expected = moranExpectation(options.species);
    if (!options.svg.empty()) writeOutput(svg, correlogramSvg(summary));
    if (!options.out.empty()) writeOutput(out, summaryCsv(summary));
    if (!options.svg.empty()) commitOutput(svg);
    if (!options.out.empty()) commitOutput(out);
    std::string text;
    if (options.out != "-" && options.svg != "-") text = summaryText(summary);
    if (options.plot) text += "\n" + correlogramText(summary);
    if (!text.empty()) writeWholeFile("-", text);
    return 0;
}

}  // namespace

CommandAction defineSummary(CLI::App& command) {
    auto options = std::make_shared<SummaryOptions>();
    command.add_option("tables", options->tables, "CSV tables written by vardelm analyse (- for standard input)");
    auto* statistics =
        command.add_option("--stats", options->statistics, "Classic statistics file (I, SD, z per class)");
    auto* correlograms = command.add_option("--corr", options->correlograms, "Classic correlogram file");
    auto* classes = addCountOption(command, "--classes", options->classes, "Number of classes of the classic files", 1);
    statistics->needs(correlograms)->needs(classes)->excludes("tables");
    correlograms->needs(statistics);
    command.add_option("--alpha", options->alpha, "Significance level (default 0.05)");
    addCountOption(command, "--species", options->species, "Number of species N, for E(I) of the classic files");
    command
        .add_option("--alternative", options->alternative,
                    "Alternative of the normal p of the classic files' z: two-sided (default), greater or less "
                    "(a CSV table names its own)")
        ->check(CLI::IsMember({"two-sided", "greater", "less"}))
        ->needs(statistics);
    command.add_option("--out", options->out, "Write the per-class table as CSV (- for standard output)");
    command.add_option("--svg", options->svg, "Draw the correlogram as an SVG picture (- for standard output)");
    command.add_flag("--plot", options->plot, "Draw the correlogram as text in the terminal");
    return [options] { return runSummary(*options); };
}

}  // namespace vardelm
