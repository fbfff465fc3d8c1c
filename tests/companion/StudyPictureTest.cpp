// Several studies summarised side by side as a user runs them: the
// --study options and their refusals, the chosen test named wherever the
// shares appear, the power table against R (prop.test's Wilson interval) on
// the three studies of bird.families, a null study's permutation type-I
// error, and the pictures as a reader sees them: laid out in headless
// Chromium (no text box overlapping another, every label inside its frame,
// the expected points and lines per study) and rendered by rsvg-convert
// like the reference images in tests/companion/files/pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "CompanionRun.h"
#include "PngImage.h"

namespace {

using companion::linesOf;
using companion::runCompanion;

const std::string kSource = VARDELM_SOURCE_DIR;

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool succeeds(const std::string& command) { return std::system(command.c_str()) == 0; }

bool onPath(const char* name) { return succeeds(std::string("command -v ") + name + " >/dev/null 2>&1"); }

// The tools are installed by scripts/install-deps.sh in CI, where their
// absence is a failure; elsewhere the test is skipped with a message.
#define REQUIRE(available, what)                                                  \
    do {                                                                          \
        if (!(available)) {                                                       \
            const char* ci = std::getenv("CI");                                   \
            if (ci && std::string(ci) == "true") FAIL() << what << " is missing"; \
            GTEST_SKIP() << what << " is not installed: not checked";             \
        }                                                                         \
    } while (false)

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

// A CSV table as rows of cells by column name.
std::vector<std::map<std::string, std::string>> tableOf(const std::string& text) {
    const std::vector<std::string> lines = linesOf(text);
    std::vector<std::map<std::string, std::string>> rows;
    if (lines.empty()) return rows;
    const std::vector<std::string> header = cellsOf(lines[0]);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::vector<std::string> cells = cellsOf(lines[k]);
        std::map<std::string, std::string> row;
        for (std::size_t c = 0; c < header.size() && c < cells.size(); ++c) row[header[c]] = cells[c];
        rows.push_back(row);
    }
    return rows;
}

void run(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
    const RedirectedResult r = runCompanion(folder, arguments);
    ASSERT_EQ(r.exitStatus, 0) << arguments[0] << ": " << r.errorOutput;
}

// Brownian motion, Ornstein-Uhlenbeck and white noise on the tree in
// `tree`, analysed with permutations into bm.csv, ou.csv and null.csv.
void simulateStudies(const ScratchFolder& folder, const std::string& tree, const std::string& simulations,
                     const std::string& permutations, const std::vector<std::string>& classes,
                     const std::string& ouAlpha) {
    const std::vector<std::vector<std::string>> models = {{"bm", "--model", "bm"},
                                                          {"ou", "--model", "ou", "--alpha", ouAlpha, "--theta", "0"},
                                                          {"null", "--model", "none"}};
    for (const auto& model : models) {
        std::vector<std::string> simulate = {
            "simulate",  "--tree", tree,    "--simulations",         simulations, "--seed", "2027",
            "--threads", "2",      "--out", model[0] + "-traits.csv"};
        simulate.insert(simulate.end(), model.begin() + 1, model.end());
        run(folder, simulate);
        std::vector<std::string> analyse = {
            "analyse", "--tree",    tree, "--data", model[0] + "-traits.csv", "--permutations", permutations, "--seed",
            "2027",    "--threads", "2",  "--csv",  model[0] + ".csv"};
        analyse.insert(analyse.end(), classes.begin(), classes.end());
        run(folder, analyse);
    }
}

// What Chromium lays out: every text, mark, line and the plot's frame.
struct Shape {
    std::string kind;  // text, point, line, frame
    std::string cls;
    std::string study;
    std::string text;
    double left = 0, top = 0, right = 0, bottom = 0;
};

std::string unescaped(std::string s) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    return s;
}

// The SVG inline in a page whose script writes the box of every element
// into the page, read back from --dump-dom.
std::vector<Shape> layoutInChromium(const ScratchFolder& folder, const std::string& svgName) {
    std::string svg = folder.read(svgName);
    svg = svg.substr(svg.find("<svg"));
    folder.write(
        svgName + ".html",
        "<!DOCTYPE html><html><head><style>body{margin:0}</style></head><body>" + svg +
            "<pre id=\"boxes\"></pre><script>\n"
            "const out = [];\n"
            "const add = (kind, e) => { const r = e.getBoundingClientRect();\n"
            "  out.push([kind, e.getAttribute('class') || '', e.getAttribute('data-study') || '',\n"
            "            kind === 'text' ? e.textContent : '', r.left, r.top, r.right, r.bottom].join('\\t')); };\n"
            "for (const e of document.querySelectorAll('svg text')) add('text', e);\n"
            "for (const e of document.querySelectorAll('svg .point')) add('point', e);\n"
            "for (const e of document.querySelectorAll('svg .line')) add('line', e);\n"
            "for (const e of document.querySelectorAll('svg .frame')) add('frame', e);\n"
            "document.getElementById('boxes').textContent = 'BOXES\\n' + out.join('\\n') + '\\nEND';\n"
            "</script></body></html>\n");
    std::string command =
        "chromium --headless --disable-gpu --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --user-data-dir=" +
        folder.file(svgName + ".profile") + " ";
    if (::geteuid() == 0) command += "--no-sandbox ";
    command += "--dump-dom file://" + folder.file(svgName + ".html") + " >" + folder.file(svgName + ".dom") + " 2>" +
               folder.file(svgName + ".log");
    EXPECT_TRUE(succeeds(command)) << folder.read(svgName + ".log");
    const std::string dom = folder.read(svgName + ".dom");
    const std::size_t begin = dom.find("BOXES\n"), end = dom.find("\nEND");
    EXPECT_TRUE(begin != std::string::npos && end != std::string::npos) << dom.substr(0, 2000);
    std::vector<Shape> shapes;
    if (begin == std::string::npos || end == std::string::npos) return shapes;
    for (const std::string& line : linesOf(dom.substr(begin + 6, end - begin - 6))) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, '\t');) f.push_back(unescaped(cell));
        if (f.size() != 8) continue;
        shapes.push_back({f[0], f[1], f[2], f[3], std::stod(f[4]), std::stod(f[5]), std::stod(f[6]), std::stod(f[7])});
    }
    return shapes;
}

bool overlapping(const Shape& a, const Shape& b) {
    const double slack = 0.5;  // boxes that touch do not overlap
    return a.left < b.right - slack && b.left < a.right - slack && a.top < b.bottom - slack && b.top < a.bottom - slack;
}

struct Counts {
    std::size_t points = 0, lines = 0, shares = 0;
};

// No text overlaps another text or a mark, every text lies inside the
// picture and every share label inside the plot's frame; the points, lines
// and share labels of each study.
std::map<std::string, Counts> checkLayout(const std::vector<Shape>& shapes, const double width, const double height) {
    std::map<std::string, Counts> counts;
    const Shape* frame = nullptr;
    for (const Shape& s : shapes)
        if (s.kind == "frame") frame = &s;
    EXPECT_NE(frame, nullptr);
    for (std::size_t a = 0; a < shapes.size(); ++a) {
        const Shape& s = shapes[a];
        if (s.kind == "point") ++counts[s.study].points;
        if (s.kind == "line") ++counts[s.study].lines;
        if (s.kind != "text") continue;
        if (s.cls == "share") ++counts[s.study].shares;
        EXPECT_TRUE(s.left >= -0.5 && s.top >= -0.5 && s.right <= width + 0.5 && s.bottom <= height + 0.5)
            << "'" << s.text << "' leaves the picture: " << s.left << " " << s.top << " " << s.right << " " << s.bottom;
        if (s.cls == "share" && frame) {
            EXPECT_TRUE(s.left >= frame->left && s.right <= frame->right && s.top >= frame->top &&
                        s.bottom <= frame->bottom)
                << "'" << s.text << "' of " << s.study << " leaves the frame";
        }
        for (std::size_t b = 0; b < shapes.size(); ++b) {
            const Shape& t = shapes[b];
            if (b == a || !(t.kind == "point" || (t.kind == "text" && b > a))) continue;
            EXPECT_FALSE(overlapping(s, t)) << "'" << s.text << "' (" << s.cls << ") overlaps '" << t.text << "' ("
                                            << t.kind << " " << t.cls << " of " << t.study << ")";
        }
    }
    return counts;
}

// The share of pixels that differ by more than a quarter of the range in
// any channel.
double differentShare(const companion::Image& a, const companion::Image& b) {
    std::size_t different = 0;
    for (std::size_t p = 0; p < a.rgb.size() && p < b.rgb.size(); p += 3) {
        int d = 0;
        for (std::size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(a.rgb[p + k] - b.rgb[p + k]));
        if (d > 64) ++different;
    }
    return static_cast<double>(different) / static_cast<double>(a.rgb.size() / 3);
}

TEST(StudyPicture, StudiesOnTheCommandLine) {
    ScratchFolder folder;
    const std::string tree = kSource + "/examples/tree.nwk";
    simulateStudies(folder, tree, "40", "99", {"--equal-width", "8"}, "2");
    // The Brownian study in two shards.
    const std::vector<std::string> lines = linesOf(folder.read("bm.csv"));
    std::string first = lines[0] + "\n", second = lines[0] + "\n";
    for (std::size_t k = 1; k < lines.size(); ++k) (k <= 8 * 15 ? first : second) += lines[k] + "\n";
    folder.write("bm-1.csv", first);
    folder.write("bm-2.csv", second);
    run(folder, {"analyse", "--tree", tree, "--data", "null-traits.csv", "--equal-width", "8", "--csv", "plain.csv"});
    run(folder, {"analyse", "--tree", tree, "--data", "null-traits.csv", "--equal-width", "6", "--csv", "six.csv"});

    const RedirectedResult whole = runCompanion(folder, {"summary", "--study", "BM=bm.csv", "--study", "null=null.csv",
                                                         "--out", "whole.csv", "--svg", "whole.svg", "--plot"});
    ASSERT_EQ(whole.exitStatus, 0) << whole.errorOutput;
    // Shards by comma, by repeating the name or by a pattern: the same study.
    for (const std::vector<std::string>& shards :
         {std::vector<std::string>{"--study", "BM=bm-2.csv,bm-1.csv"},
          std::vector<std::string>{"--study", "BM=bm-?.csv"},
          std::vector<std::string>{"--study", "BM=bm-1.csv", "--study", "BM=bm-2.csv"}}) {
        std::vector<std::string> arguments = {"summary"};
        arguments.insert(arguments.end(), shards.begin(), shards.end());
        arguments.insert(arguments.end(), {"--study", "null=null.csv", "--out", "shards.csv", "--plot"});
        const RedirectedResult r = runCompanion(folder, arguments);
        EXPECT_EQ(r.exitStatus, 0) << r.errorOutput;
        EXPECT_EQ(r.output, whole.output);
        EXPECT_EQ(folder.read("shards.csv"), folder.read("whole.csv"));
    }
    const auto table = tableOf(folder.read("whole.csv"));
    ASSERT_EQ(table.size(), 2u * 9);
    EXPECT_EQ(table[0].at("study"), "BM");
    EXPECT_EQ(table[9].at("study"), "null");
    EXPECT_EQ(table[8].at("class"), "all");
    for (const auto& row : table) {
        EXPECT_EQ(row.at("p"), "permutation");
        EXPECT_EQ(row.at("adjust"), "none");
    }
    EXPECT_NE(whole.output.find("== Study BM =="), std::string::npos);
    EXPECT_NE(whole.output.find("Share of simulations significant by permutation p < 0.05, unadjusted (two-sided)"),
              std::string::npos)
        << whole.output;
    EXPECT_NE(whole.output.find("o BM x null"), std::string::npos) << whole.output;
    EXPECT_NE(folder.read("whole.svg").find("permutation p &lt; 0.05, unadjusted"), std::string::npos);

    // The test chosen: named in the heading, the CSV and the subtitle.
    const RedirectedResult holm =
        runCompanion(folder, {"summary", "--study", "BM=bm.csv", "--study", "plain=plain.csv", "--p", "normal",
                              "--adjust", "holm", "--out", "holm.csv", "--svg", "holm.svg"});
    ASSERT_EQ(holm.exitStatus, 0) << holm.errorOutput;
    EXPECT_NE(folder.read("holm.svg").find("normal p &lt; 0.05, Holm-adjusted across the classes"), std::string::npos);
    const auto holmTable = tableOf(folder.read("holm.csv"));
    EXPECT_EQ(holmTable[0].at("p"), "normal");
    EXPECT_EQ(holmTable[0].at("adjust"), "holm");
    EXPECT_EQ(holmTable[0].at("test_share"), holmTable[0].at("share_holm"));
    // Without permutations anywhere the normal p is the default.
    const RedirectedResult plain = runCompanion(folder, {"summary", "plain.csv"});
    EXPECT_NE(plain.output.find("significant by normal p < 0.05, unadjusted"), std::string::npos) << plain.output;

    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } refusals[] = {
        {{"--study", "BM=bm.csv", "--study", "six=six.csv"},
         "studies BM and six cannot be compared: 8 classes in BM, 6 in six"},
        {{"--study", "BM=bm.csv", "--study", "plain=plain.csv", "--p", "permutation"},
         "study plain holds no permutation p-values"},
        {{"--study", "BM=bm.csv,bm-1.csv"}, "study BM: simulation 1, class 1 appears more than once"},
        {{"--study", "BM"}, "--study BM: give a name and its tables, as NAME=FILE or NAME=FILE,FILE"},
        {{"--study", "BM=bm.csv,"}, "--study BM=bm.csv,: an empty file name"},
        {{"bm.csv", "--study", "null=null.csv"}, "give the tables either with --study or as one study, not both"},
        {{"--study", "BM=missing.csv"}, "missing.csv"},
        {{"--study", "BM=nothing-*.csv"}, "--study BM=nothing-*.csv: no table matches nothing-*.csv"},
    };
    for (const auto& c : refusals) {
        std::vector<std::string> arguments = {"summary"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RedirectedResult r = runCompanion(folder, arguments);
        EXPECT_NE(r.exitStatus, 0) << c.message;
        EXPECT_NE(r.errorOutput.find(c.message), std::string::npos)
            << r.errorOutput << "\nwhere expected: " << c.message;
        EXPECT_EQ(r.output, "");
    }
}

// README's example study: Brownian motion, Ornstein-Uhlenbeck and white
// noise on ape's bird.families, 500 simulations each with 999 permutations.
TEST(StudyPicture, ThreeStudiesOfBirdFamiliesAgreeWithR) {
    REQUIRE(succeeds("Rscript -e 'suppressMessages(library(ape))' >/dev/null 2>&1"), "Rscript with ape");
    ScratchFolder folder;
    ASSERT_TRUE(
        succeeds("cd " + folder.path +
                 " && Rscript -e 'library(ape); data(bird.families); write.tree(bird.families, \"birds.nwk\")'"));
    simulateStudies(folder, "birds.nwk", "500", "999", {"--equal-width", "8"}, "0.1");
    const RedirectedResult summary =
        runCompanion(folder, {"summary", "--study", "BM=bm.csv", "--study", "OU=ou.csv", "--study", "null=null.csv",
                              "--out", "summary.csv", "--svg", "birds.svg"});
    ASSERT_EQ(summary.exitStatus, 0) << summary.errorOutput;
    ASSERT_TRUE(succeeds("Rscript " + kSource + "/tests/companion/power_reference.R " + folder.file("r.csv") +
                         " 0.05 p_permutation BM=" + folder.file("bm.csv") + " OU=" + folder.file("ou.csv") +
                         " null=" + folder.file("null.csv") + " 2>" + folder.file("r-errors.txt")))
        << folder.read("r-errors.txt");
    const auto ours = tableOf(folder.read("summary.csv"));
    const auto reference = tableOf(folder.read("r.csv"));
    ASSERT_EQ(reference.size(), 3u * 8);
    std::size_t compared = 0;
    std::string nullShares;
    for (const auto& r : reference) {
        for (const auto& o : ours) {
            if (o.at("study") != r.at("study") || o.at("class") != r.at("class")) continue;
            SCOPED_TRACE(r.at("study") + " class " + r.at("class"));
            ++compared;
            EXPECT_EQ(o.at("test_tested"), r.at("tested"));
            EXPECT_EQ(o.at("test_significant"), r.at("significant"));
            EXPECT_NEAR(std::stod(o.at("test_share")), std::stod(r.at("share")), 1e-12);
            EXPECT_NEAR(std::stod(o.at("test_share_low")), std::stod(r.at("low")), 1e-12);
            EXPECT_NEAR(std::stod(o.at("test_share_high")), std::stod(r.at("high")), 1e-12);
            EXPECT_EQ(o.at("test_share"), o.at("permutation_share_significant"));
        }
        // Without signal the permutation test rejects at its level: each
        // class's count within its binomial interval around 0.05 (at
        // 1 - 0.05 / 8, for the eight classes).
        if (r.at("study") == "null") {
            const double share = std::stod(r.at("share"));
            nullShares += r.at("class") + " " + r.at("share") + "; ";
            EXPECT_GE(share, std::stod(r.at("null_low"))) << "class " << r.at("class");
            EXPECT_LE(share, std::stod(r.at("null_high"))) << "class " << r.at("class");
        }
        // With signal the Brownian study has power well above the level.
        if (r.at("study") == "BM") {
            EXPECT_GT(std::stod(r.at("low")), 0.3) << "class " << r.at("class");
        }
    }
    EXPECT_EQ(compared, reference.size());
    RecordProperty("null_type_I_error", nullShares);
    std::printf("null study, permutation type-I error by class: %s\n", nullShares.c_str());

    REQUIRE(onPath("chromium"), "chromium");
    const std::map<std::string, Counts> counts = checkLayout(layoutInChromium(folder, "birds.svg"), 760, 480);
    for (const char* study : {"BM", "OU", "null"}) {
        SCOPED_TRACE(study);
        ASSERT_EQ(counts.count(study), 1u);
        EXPECT_EQ(counts.at(study).points, 8u);
        EXPECT_EQ(counts.at(study).lines, 1u);
        EXPECT_EQ(counts.at(study).shares, 8u);
    }
    // README's figure as committed, drawn from these studies with a title
    // and the pair counts.
    folder.write("committed.svg", readFile(kSource + "/docs/study-figure.svg"));
    const std::map<std::string, Counts> committed = checkLayout(layoutInChromium(folder, "committed.svg"), 760, 480);
    for (const char* study : {"BM", "OU", "null"}) {
        SCOPED_TRACE(std::string("committed figure, ") + study);
        ASSERT_EQ(committed.count(study), 1u);
        EXPECT_EQ(committed.at(study).points, 8u);
        EXPECT_EQ(committed.at(study).shares, 8u);
    }
}

// Two pictures of fixed studies on examples/tree.nwk, drawn as the
// reference images were: three studies with their pair counts and a title,
// and one study with an empty sixth class, by class number, Holm-adjusted
// normal p, in another size. Set VARDELM_UPDATE_PICTURES=1 to write the
// renderings as the new references.
TEST(StudyPicture, ReferenceImagesAndLayout) {
    REQUIRE(onPath("rsvg-convert"), "rsvg-convert");
    ScratchFolder folder;
    simulateStudies(folder, kSource + "/examples/tree.nwk", "100", "99", {"--equal-width", "8"}, "2");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        double width, height;
        std::vector<const char*> studies;
        std::size_t points, lines;
    } pictures[] = {
        {"three-studies",
         {"--study", "BM=bm.csv", "--study", "OU=ou.csv", "--study", "null=null.csv", "--pairs", "--title",
          "Three models on the sample tree", "--ylabel", "Moran's I (mean and 95 % of simulations)"},
         760,
         480,
         {"BM", "OU", "null"},
         7,
         2},
        {"one-study-by-class",
         {"bm.csv", "--x", "class", "--p", "normal", "--adjust", "holm", "--width", "600", "--height", "400",
          "--xlabel", "Distance class"},
         600,
         400,
         {"study"},
         7,
         2},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        std::vector<std::string> arguments = {"summary"};
        arguments.insert(arguments.end(), p.arguments.begin(), p.arguments.end());
        arguments.insert(arguments.end(), {"--svg", std::string(p.name) + ".svg"});
        run(folder, arguments);
        const std::string png = folder.file(std::string(p.name) + ".png");
        ASSERT_TRUE(succeeds("rsvg-convert -o " + png + " " + folder.file(std::string(p.name) + ".svg")));
        const std::string referencePath = kSource + "/tests/companion/files/pictures/" + p.name + ".png";
        const char* update = std::getenv("VARDELM_UPDATE_PICTURES");
        if (update && std::string(update) == "1")
            std::filesystem::copy_file(png, referencePath, std::filesystem::copy_options::overwrite_existing);
        const auto rendered = companion::readPng(folder.read(std::string(p.name) + ".png"));
        const auto reference = companion::readPng(readFile(referencePath));
        ASSERT_TRUE(rendered && reference) << referencePath;
        ASSERT_EQ(rendered->width, static_cast<int>(p.width));
        ASSERT_EQ(rendered->height, static_cast<int>(p.height));
        ASSERT_EQ(reference->width, rendered->width);
        ASSERT_EQ(reference->height, rendered->height);
        // Fonts and smoothing of another rsvg-convert move the edges of
        // letters a little; a moved label or line changes far more.
        EXPECT_LT(differentShare(*rendered, *reference), 0.01) << "rendering kept in " << png;
        if (!onPath("chromium")) continue;
        const std::map<std::string, Counts> counts =
            checkLayout(layoutInChromium(folder, std::string(p.name) + ".svg"), p.width, p.height);
        for (const char* study : p.studies) {
            SCOPED_TRACE(study);
            ASSERT_EQ(counts.count(study), 1u);
            EXPECT_EQ(counts.at(study).points, p.points);  // the empty class has none
            EXPECT_EQ(counts.at(study).lines, p.lines);    // broken there
            EXPECT_EQ(counts.at(study).shares, p.points);
        }
    }
}

}  // namespace
