// The folders of src/ form layers that include only downwards: every
// `#include "folder/..."` of a source file must name its own folder or one
// that its folder may include, as the table below (and the source map in
// README.md) says. A folder missing from the table fails too, so that a new
// one gets its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What each folder may include besides itself; "" is src/ itself (the
// entry point of VARDELM2.EXE). The companion's folders sit beside run and
// never use the console.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"core", {}},
    {"text", {"core"}},
    {"stats", {"core"}},
    {"host", {"core", "text"}},
    {"console", {"core", "text"}},
    {"input", {"core", "text", "host", "stats"}},
    {"output", {"core", "text", "host"}},
    {"tree", {"core", "text", "host"}},
    {"study", {"core", "text", "stats", "host", "input", "output", "tree"}},
    {"run", {"core", "text", "stats", "host", "console", "input", "output"}},
    {"companion", {"core", "text", "stats", "host", "input", "output", "tree", "study"}},
    {"", {"run"}},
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

std::string folderOf(const std::string& path) {
    const auto slash = path.find('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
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

TEST(IncludeLayers, EveryIncludeUnderSrcRunsDownwards) {
    const std::vector<Include> includes = includesUnder(fs::path(VARDELM_SOURCE_DIR) / "src");
    ASSERT_FALSE(includes.empty());
    for (const std::string& breach : upwardIncludes(includes)) ADD_FAILURE() << breach;
}

// The check itself, on includes made up for it.
TEST(IncludeLayers, CatchesUpwardIncludesAndUnknownFolders) {
    const std::vector<Include> includes = {
        {"stats/Moments.h", 1, "core/Tables.h"},      // down
        {"stats/Moments.cpp", 1, "stats/Moments.h"},  // its own folder
        {"stats/Moments.cpp", 2, "Moments.h"},        // its own folder, unnamed
        {"main.cpp", 1, "run/AnalysisRun.h"},         // the entry point
        {"core/Tables.h", 3, "stats/Moments.h"},      // up
        {"companion/main.cpp", 4, "console/Keys.h"},  // beside, never the console
        {"input/DataFile.cpp", 5, "input2/Other.h"},  // a folder it may not use
        {"newfolder/Thing.cpp", 6, "core/Tables.h"},  // no place in the table
    };
    const std::vector<std::string> breaches = upwardIncludes(includes);
    const std::vector<std::string> expected = {
        "core/Tables.h:3 includes stats/Moments.h: src/core may not include src/stats",
        "companion/main.cpp:4 includes console/Keys.h: src/companion may not include src/console",
        "input/DataFile.cpp:5 includes input2/Other.h: src/input may not include src/input2",
        "newfolder/Thing.cpp:6 includes core/Tables.h: src/newfolder has no layer in the table",
    };
    EXPECT_EQ(breaches, expected);
}

}  // namespace
