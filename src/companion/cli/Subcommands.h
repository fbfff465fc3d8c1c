// The registry of the subcommands of `vardelm`. Each subcommand lives in a
// file of its own and is added here by one entry: its name, a line for the
// overview, and the function that defines its options on a CLI11 command and
// returns the action to run once the command line has been parsed.
#pragma once

#include <functional>
#include <vector>

#include <CLI/CLI.hpp>

namespace vardelm {

using CommandAction = std::function<int()>;

struct Subcommand {
    const char* name;
    const char* summary;
    CommandAction (*define)(CLI::App& command);
};

const std::vector<Subcommand>& subcommands();

CommandAction defineClasses(CLI::App& command);
CommandAction defineAnalyse(CLI::App& command);
CommandAction defineDistances(CLI::App& command);
CommandAction defineSummary(CLI::App& command);
CommandAction defineSimulate(CLI::App& command);

}  // namespace vardelm
