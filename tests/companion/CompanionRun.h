// Running the built `vardelm` in a scratch folder with redirected standard
// handles, for the command-line tests.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "support/RedirectedRun.h"
#include "support/TerminalHarness.h"

namespace companion {

inline RedirectedResult runCompanion(const ScratchFolder& folder, std::vector<std::string> arguments,
                                     std::string input = "") {
    RedirectedRun run;
    run.program = VARDELM_COMPANION;
    run.arguments = std::move(arguments);
    run.workingDirectory = folder.path;
    run.input = std::move(input);
    run.timeout = Milliseconds{120000};
    return runRedirected(run);
}

// Replaces the calling process (a child's body) by the companion with
// `arguments`; returns 127 when it cannot be started.
inline int execCompanion(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), VARDELM_COMPANION);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(VARDELM_COMPANION, argv.data());
    return 127;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace companion
