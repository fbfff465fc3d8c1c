// The folders of src/ form layers that include only downwards: every
// `#include "folder/..."` of a source file must name its own folder or one
// that its folder may include, as the table below (and the code map in
// docs/architecture.md) says. A folder missing from the table fails too, so that a new
// one gets its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What each folder may include besides itself. The shared layers (core,
// text, host) sit below both programs; src/classic holds what VARDELM2.EXE
// alone uses ("classic" itself is its entry point); src/companion holds
// vardelm, whose classic mode writes the classic files with the classic
// program's own code and never uses its console.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"core", {}},
    {"text", {"core"}},
    {"host", {"core", "text"}},
    {"classic/stats", {"core"}},
    {"classic/console", {"core", "text"}},
    {"classic/input", {"core", "text", "host", "classic/stats"}},
    {"classic/output", {"core", "text", "host"}},
    {"classic/run", {"core", "text", "host", "classic/stats", "classic/console", "classic/input", "classic/output"}},
    {"classic", {"classic/run"}},
    {"companion/study", {"core", "text", "classic/stats", "companion/tree"}},
    {"companion/tree", {"core", "text"}},
    {"companion/simulation", {"core", "companion/study", "companion/tree"}},
    {"companion/files",
     {"core", "text", "host", "classic/stats", "classic/input", "classic/output", "companion/study", "companion/tree"}},
    {"companion/cli",
     {"core", "text", "host", "classic/output", "companion/study", "companion/tree", "companion/simulation",
      "companion/files"}},
};

struct Include {
    std::string file;  // relative to src/
    int line = 0;
    std::string target;
};

// Every quoted include of the sources under `root`, with the folder it names
// (the file's own folder when it names none).
std::vector<Include> includesUnder(const fs::path& root) {
    static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            std::smatch match;
            if (std::regex_search(text, match, quoted))
                found.push_back({fs::relative(entry.path(), root).generic_string(), number, match[1]});
        }
    }
    return found;
}

// The layer of a path under src/: its first folder, or its first two where
// the first is a program's (classic/, companion/).
std::string folderOf(const std::string& path) {
    const auto slash = path.find('/');
    if (slash == std::string::npos) return "";
    const std::string first = path.substr(0, slash);
    if (first != "classic" && first != "companion") return first;
    const auto second = path.find('/', slash + 1);
    return second == std::string::npos ? first : path.substr(0, second);
}

// The breaches of the table among `includes`, one line each.
std::vector<std::string> upwardIncludes(const std::vector<Include>& includes) {
    std::vector<std::string> breaches;
    for (const Include& include : includes) {
        const std::string from = folderOf(include.file);
        const std::string to = include.target.find('/') == std::string::npos ? from : folderOf(include.target);
        const auto rule = kMayInclude.find(from);
        const std::string where = include.file + ":" + std::to_string(include.line) + " includes " + include.target;
        if (rule == kMayInclude.end())
            breaches.push_back(where + ": src/" + from + " has no layer in the table");
        else if (to != from && !rule->second.contains(to))
            breaches.push_back(where + ": src/" + from + " may not include src/" + to);
    }
    return breaches;
}

// A source file and its header are one piece (the path without its
// extension). The first circle of pieces that include one another, as the
// pieces in order with the first again at the end; empty when there is none.
std::vector<std::string> includeCircle(const std::vector<Include>& includes) {
    const auto pieceOf = [](const std::string& path) { return path.substr(0, path.rfind('.')); };
    std::map<std::string, std::set<std::string>> uses;
    for (const Include& include : includes) {
        const std::string from = pieceOf(include.file);
        const std::string target = include.target.find('/') == std::string::npos
                                       ? include.file.substr(0, include.file.rfind('/') + 1) + include.target
                                       : include.target;
        if (pieceOf(target) != from) uses[from].insert(pieceOf(target));
    }
    std::map<std::string, int> state;  // 1 on the path being walked, 2 done
    std::vector<std::string> path;
    std::vector<std::string> circle;
    const auto walk = [&](const auto& self, const std::string& piece) -> void {
        state[piece] = 1;
        path.push_back(piece);
        for (const std::string& next : uses[piece]) {
            if (!circle.empty()) break;
            if (state[next] == 1) {
                circle.assign(std::find(path.begin(), path.end(), next), path.end());
                circle.push_back(next);
            } else if (state[next] == 0) {
                self(self, next);
            }
        }
        path.pop_back();
        state[piece] = 2;
    };
    for (const auto& [piece, targets] : std::map(uses))
        if (circle.empty() && state[piece] == 0) walk(walk, piece);
    return circle;
}

TEST(IncludeLayers, NoPiecesIncludeOneAnotherInACircle) {
    const std::vector<std::string> circle = includeCircle(includesUnder(fs::path(VARDELM_SOURCE_DIR) / "src"));
    std::string text;
    for (const std::string& piece : circle) text += (text.empty() ? "" : " -> ") + piece;
    EXPECT_TRUE(circle.empty()) << text;
    // The check itself: a header and its source count as one piece.
    const std::vector<Include> made = {{"files/A.cpp", 1, "files/B.h"},
                                       {"files/B.cpp", 1, "C.h"},
                                       {"files/C.cpp", 1, "files/A.h"},
                                       {"files/A.cpp", 2, "A.h"}};
    EXPECT_EQ(includeCircle(made), (std::vector<std::string>{"files/A", "files/B", "files/C", "files/A"}));
    EXPECT_TRUE(includeCircle({made[0], made[1], made[3]}).empty());
}

TEST(IncludeLayers, EveryIncludeUnderSrcRunsDownwards) {
    const std::vector<Include> includes = includesUnder(fs::path(VARDELM_SOURCE_DIR) / "src");
    ASSERT_FALSE(includes.empty());
    for (const std::string& breach : upwardIncludes(includes)) ADD_FAILURE() << breach;
}

// The check itself, on includes made up for it.
TEST(IncludeLayers, CatchesUpwardIncludesAndUnknownFolders) {
    const std::vector<Include> includes = {
        {"classic/stats/Moments.h", 1, "core/Tables.h"},                      // down
        {"classic/stats/Moments.cpp", 1, "classic/stats/Moments.h"},          // its own folder
        {"classic/stats/Moments.cpp", 2, "Moments.h"},                        // its own folder, unnamed
        {"classic/main.cpp", 1, "classic/run/AnalysisRun.h"},                 // the entry point
        {"companion/cli/Analyse.cpp", 1, "companion/study/Classes.h"},        // down, inside the companion
        {"core/Tables.h", 3, "classic/stats/Moments.h"},                      // up
        {"companion/cli/main.cpp", 4, "classic/console/Keys.h"},              // beside, never the console
        {"classic/input/DataFile.cpp", 5, "classic/input2/Other.h"},          // a folder it may not use
        {"companion/study/Classes.cpp", 6, "companion/files/OutputFile.h"},   // up, inside the companion
        {"newfolder/Thing.cpp", 7, "core/Tables.h"},                          // no place in the table
    };
    const std::vector<std::string> breaches = upwardIncludes(includes);
    const std::vector<std::string> expected = {
        "core/Tables.h:3 includes classic/stats/Moments.h: src/core may not include src/classic/stats",
        "companion/cli/main.cpp:4 includes classic/console/Keys.h: src/companion/cli may not include "
        "src/classic/console",
        "classic/input/DataFile.cpp:5 includes classic/input2/Other.h: src/classic/input may not include "
        "src/classic/input2",
        "companion/study/Classes.cpp:6 includes companion/files/OutputFile.h: src/companion/study may not "
        "include src/companion/files",
        "newfolder/Thing.cpp:7 includes core/Tables.h: src/newfolder has no layer in the table",
    };
    EXPECT_EQ(breaches, expected);
}

}  // namespace
