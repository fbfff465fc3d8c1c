// `vardelm summary`: a study summarised from the CSV tables of `analyse`
// (several, such as shards, merged by simulation number) or from the two
// classic result files, or several studies side by side (--study NAME=FILES);
// as text, a CSV table, a text plot or an SVG picture, by the test that
// --p and --adjust choose.
#include <glob.h>

#include <algorithm>
#include <filesystem>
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
#include "companion/study/StudyComparison.h"
#include "companion/study/StudyCsv.h"
#include "companion/study/StudyTables.h"
#include "companion/study/SummaryReport.h"

namespace vardelm {

namespace {

std::string lineText(const StudyError& error) { return error.line ? ", line " + std::to_string(error.line) : ""; }

// The parser writes into these fields through references bound in defineSummary, and runSummary
// reads them afterwards. A field keeps the default given here when its option is absent; several
// defaults are also spelled out in the help texts, so change both together.
struct SummaryOptions {
    std::vector<std::string> tables;
    std::vector<std::string> studies;  // NAME=FILE[,FILE...], a name given again adds its files
    std::string statistics;
    std::string correlograms;
    // 0 means that --classes was not given, and readRows then refuses to read the classic files.
    std::size_t classes = 0;
    // 0 means not given: the classic reader then gets no N, and summaryOfRows leaves the expected
    // values as they are.
    std::size_t species = 0;
    double alpha = 0.05;
    std::string alternative = "two-sided";
    std::string out;
    std::string svg;
    bool plot = false;
    std::string p;  // empty: permutation p where every study holds them
    std::string adjust = "none";
    std::string x = "distance";
    bool pairs = false;
    std::string title, xLabel, yLabel;
    unsigned width = 760, height = 480;
};

// One study of --study: the text before the equals sign, and the files of the options that share
// that name, in the order given.
struct StudyFiles {
    std::string name;
    std::vector<std::string> files;
};

// The tables a file name of --study stands for: a pattern with * ? or [
// that names no file is matched as the shell would (it does not expand
// NAME=PATTERN itself), in sorted order; a pattern that matches nothing is
// refused.
std::vector<std::string> tablesNamed(const std::string& given, const std::string& file) {
    // A name that exists is taken literally even if it holds pattern characters, so a file called
    // run[1].csv can be given as it is. The error code keeps exists() from throwing; a path it
    // cannot examine counts as absent and goes on to the pattern match.
    std::error_code error;
    if (file.find_first_of("*?[") == std::string::npos || file == "-" || std::filesystem::exists(file, error))
        return {file};
    // Zeroed first, so that globfree below has a valid structure to work on whatever glob returns.
    glob_t matches{};
    const int status = ::glob(file.c_str(), 0, nullptr, &matches);
    std::vector<std::string> files;
    // The names are copied here because globfree releases the memory that gl_pathv points to.
    if (status == 0)
        for (std::size_t k = 0; k < matches.gl_pathc; ++k) files.emplace_back(matches.gl_pathv[k]);
    ::globfree(&matches);
    // A failed glob also ends here, since its status leaves the list empty. The error keeps the
    // default failure status, unlike the malformed options in studyFiles, which are usage errors.
    if (files.empty()) throw CommandError{"--study " + given + ": no table matches " + file};
    return files;
}

// Groups the options by name, with the studies in the order in which their names first appear. For
// example a=x.csv,y.csv then b=z.csv then a=w.csv gives study a with x.csv, y.csv and w.csv,
// followed by study b with z.csv.
std::vector<StudyFiles> studyFiles(const std::vector<std::string>& givenStudies) {
    std::vector<StudyFiles> studies;
    for (const std::string& given : givenStudies) {
        // The first equals sign ends the name, so a file name may hold further ones: a=b=c.csv is
        // study a with the file b=c.csv.
        const std::size_t equals = given.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == given.size())
            throw CommandError{"--study " + given + ": give a name and its tables, as NAME=FILE or NAME=FILE,FILE",
                               kStatusUsage};
        const std::string name = given.substr(0, equals);
        auto study = std::find_if(studies.begin(), studies.end(), [&](const StudyFiles& s) { return s.name == name; });
        // The insertion may move the vector's elements, so the iterator is taken anew from what
        // insert returns.
        if (study == studies.end()) study = studies.insert(studies.end(), {name, {}});
        std::size_t start = equals + 1;
        // The bound includes the end of the text so that a trailing comma is noticed. For "a=x,"
        // the size is 4: the file x ends at 3, start becomes 4, and the next round finds an empty
        // name and refuses it. For "a=x" start becomes 4 with a size of 3, and the loop ends.
        while (start <= given.size()) {
            std::size_t end = given.find(',', start);
            if (end == std::string::npos) end = given.size();
            if (end == start) throw CommandError{"--study " + given + ": an empty file name", kStatusUsage};
            for (std::string& file : tablesNamed(given, given.substr(start, end - start)))
                study->files.push_back(std::move(file));
            start = end + 1;
        }
    }
    return studies;
}

// Reads the tables one by one and then joins them into the rows of one study. An error in reading
// names its table and line; an error in joining may concern several tables, so its text is passed
// on alone.
std::vector<StudyRow> rowsOfTables(const std::vector<std::string>& paths) {
    std::vector<StudyTable> tables;
    for (const std::string& path : paths) {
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

// The rows of the one study given by tables or by the classic files.
std::vector<StudyRow> readRows(const SummaryOptions& options) {
    // Tables take precedence; the classic files are read only when no table is given, and they
    // need all three of their options.
    if (!options.tables.empty()) return rowsOfTables(options.tables);
    if (options.statistics.empty() || options.correlograms.empty() || options.classes == 0)
        throw CommandError{"give CSV tables of analyse, or --stats, --corr and --classes", kStatusUsage};
    try {
        // The alternative is dereferenced without a test, which relies on the list of names that
        // defineSummary lets through. A name added to that list must also be known to
        // alternativeNamed.
        return readClassicResults(readWholeFile(options.statistics), readWholeFile(options.correlograms),
                                  options.classes,
                                  options.species ? std::optional<std::size_t>(options.species) : std::nullopt,
                                  *alternativeNamed(options.alternative));
    } catch (const StudyError& error) {
        // The error tells which input it arose from, and the message blames the option that gave
        // it; whatever is neither of the two files is put down to --classes.
        const std::string file = error.input == StudyInputKind::statisticsFile    ? "--stats " + options.statistics
                                 : error.input == StudyInputKind::correlogramFile ? "--corr " + options.correlograms
                                                                                  : std::string("--classes");
        throw CommandError{file + lineText(error) + ": " + error.what()};
    }
}

// Turns rows into the summary of one study, at the level of --alpha. Both ways of giving a study,
// by --study and as a single one, pass through here, so they share the refusal of results without
// a simulation.
StudySummary summaryOfRows(const std::vector<StudyRow>& rows, const SummaryOptions& options) {
    std::vector<Correlogram> correlograms;
    try {
        correlograms = correlogramsOf(rows);
    } catch (const StudyError& error) {
        throw CommandError{error.what()};
    }
    if (correlograms.empty()) throw CommandError{"the results hold no simulation"};
    StudySummary summary = summariseStudy(correlograms, options.alpha);
    if (options.species >= 2)
        for (ClassSummary& c : summary.classes) c.expected = moranExpectation(options.species);
    return summary;
}

// Runs the command in an order that matters: options and file conflicts are checked first, then
// the outputs are opened, and only then are the tables read. A bad option or an output that cannot
// be opened thus ends the command before the longer work.
int runSummary(const SummaryOptions& options) {
    // Written as a negation so that NaN, for which both comparisons are false, is refused too.
    if (!(options.alpha > 0 && options.alpha < 1)) throw CommandError{"--alpha must lie between 0 and 1", kStatusUsage};
    if (options.width > 10000 || options.height > 10000)
        throw CommandError{"--width and --height must not pass 10000", kStatusUsage};
    if (!options.studies.empty() && !options.tables.empty())
        throw CommandError{"give the tables either with --study or as one study, not both", kStatusUsage};
    const std::vector<StudyFiles> named = studyFiles(options.studies);
    std::vector<CommandFile> inputs;
    // Every path is listed, even one not given: checkCommandFiles skips the empty ones. The first
    // field is only the wording by which a message names the file.
    for (const std::string& table : options.tables) inputs.push_back({"the table", table});
    for (const StudyFiles& s : named)
        for (const std::string& file : s.files) inputs.push_back({"--study " + s.name, file});
    inputs.push_back({"--stats", options.statistics});
    inputs.push_back({"--corr", options.correlograms});
    checkCommandFiles(inputs, {{"--out", options.out}, {"--svg", options.svg}});
    OutputFile svg;
    if (!options.svg.empty()) openOutput(svg, options.svg);
    OutputFile out;
    if (!options.out.empty()) openOutput(out, options.out);
    std::vector<NamedStudy> studies;
    if (!named.empty()) {
        for (const StudyFiles& s : named) {
            try {
                studies.push_back({s.name, summaryOfRows(rowsOfTables(s.files), options)});
            } catch (const CommandError& error) {
                // Puts the study's name before the message and keeps the status, so a usage error
                // still ends the command as one.
                throw CommandError{"study " + s.name + ": " + error.message, error.status};
            }
        }
    } else {
        studies.push_back({"study", summaryOfRows(readRows(options), options)});
    }
    TestChoice choice;
    // The default depends on what the studies hold, so it can be chosen only after they are read.
    // A name given by --p is dereferenced untested, as is that of --adjust below; the parser's
    // lists have to admit only names that these functions know.
    choice.p = options.p.empty() ? defaultPSource(studies) : *pSourceNamed(options.p);
    choice.adjust = *adjustmentNamed(options.adjust);
    try {
        // Studies are shown side by side class by class, so differing classes are refused before
        // anything is drawn or written.
        checkSameClasses(studies);
        checkTestAvailable(studies, choice.p);
    } catch (const StudyError& error) {
        throw CommandError{error.what()};
    }
    PictureOptions picture;
    picture.title = options.title;
    picture.xLabel = options.xLabel;
    picture.yLabel = options.yLabel;
    picture.width = options.width;
    picture.height = options.height;
    picture.byClass = options.x == "class";
    picture.pairs = options.pairs;
    // Both outputs are written before either is committed, so an exception while writing one of
    // them leaves neither committed.
    if (!options.svg.empty()) writeOutput(svg, correlogramSvg(studies, choice, picture));
    if (!options.out.empty()) writeOutput(out, studiesCsv(studies, choice));
    if (!options.svg.empty()) commitOutput(svg);
    if (!options.out.empty()) commitOutput(out);
    std::string text;
    // The text table is left out when the CSV table or the picture goes to standard output, which
    // would otherwise hold two formats in one stream.
    if (options.out != "-" && options.svg != "-") text = studiesText(studies, choice);
    if (options.plot) text += "\n" + correlogramText(studies, choice);
    if (!text.empty()) writeWholeFile("-", text);
    return 0;
}

}  // namespace

// The parser fills the options after this function has returned, so they live on the heap, and the
// returned action holds the shared pointer that keeps them alive until the command has run.
CommandAction defineSummary(CLI::App& command) {
    auto options = std::make_shared<SummaryOptions>();
    command.add_option("tables", options->tables, "CSV tables written by vardelm analyse (- for standard input)");
    auto* statistics =
        command.add_option("--stats", options->statistics, "Classic statistics file (I, SD, z per class)");
    auto* correlograms = command.add_option("--corr", options->correlograms, "Classic correlogram file");
    auto* classes = addCountOption(command, "--classes", options->classes, "Number of classes of the classic files", 1);
    command.add_option("--study", options->studies,
                       "A study of several: NAME=FILE[,FILE...] (repeat for each study; a name given again adds "
                       "its files)");
    // The exclusions are looked up by name, so "tables" and --study must already be defined at
    // this point. --classes has no such tie of its own; without tables or --stats, readRows
    // refuses it.
    statistics->needs(correlograms)->needs(classes)->excludes("tables")->excludes("--study");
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
    command
        .add_option("--p", options->p,
                    "The p-values behind the shares: normal or permutation (default: permutation where the tables "
                    "hold them)")
        ->check(CLI::IsMember({"normal", "permutation"}));
    command
        .add_option("--adjust", options->adjust,
                    "Adjustment across the classes of a correlogram: none (default), holm or bonferroni")
        ->check(CLI::IsMember({"none", "holm", "bonferroni"}));
    command
        .add_option("--x", options->x,
                    "Place the classes at the mean distance of their pairs (distance, default) or at their number "
                    "(class)")
        ->check(CLI::IsMember({"distance", "class"}));
    command.add_flag("--pairs", options->pairs, "Show each class's pair count under the picture's axis");
    command.add_option("--title", options->title, "Title of the picture");
    command.add_option("--xlabel", options->xLabel, "Label of the picture's x axis");
    command.add_option("--ylabel", options->yLabel, "Label of the picture's y axis");
    // The parser checks the lower bounds given here, and runSummary the upper bound of 10000.
    addCountOption(command, "--width", options->width, "Width of the picture, 320 to 10000 (default 760)", 320);
    addCountOption(command, "--height", options->height, "Height of the picture, 240 to 10000 (default 480)", 240);
    return [options] { return runSummary(*options); };
}

}  // namespace vardelm
