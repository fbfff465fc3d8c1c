// The entry of `vardelm`, the command-line companion for simulation studies.
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>

#include <CLI/CLI.hpp>

#include "companion/cli/Subcommands.h"
#include "companion/cli/Version.h"
#include "companion/files/CommandError.h"

int main(int argc, char** argv) {
    using namespace vardelm;
    CLI::App app{"vardelm: Moran's I correlograms of whole simulation studies", "vardelm"};
    app.set_version_flag("--version", versionLine());
    app.require_subcommand(1);
    std::vector<std::pair<CLI::App*, CommandAction>> actions;
    for (const Subcommand& subcommand : subcommands()) {
        CLI::App* command = app.add_subcommand(subcommand.name, subcommand.summary);
        actions.emplace_back(command, subcommand.define(*command));
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string where = "vardelm";
        for (const CLI::App* command : app.get_subcommands()) where += std::string(" ") + command->get_name();
        std::cerr << where << ": " << e.what() << "\n"
                  << "Run with --help for more information.\n";
        return kStatusUsage;
    }
    for (auto& [command, action] : actions) {
        if (!command->parsed()) continue;
        try {
            return action();
        } catch (const CommandError& e) {
            std::cerr << "vardelm " << command->get_name() << ": " << e.message << "\n";
            return e.status;
        } catch (const std::bad_alloc&) {
            std::cerr << "vardelm " << command->get_name() << ": out of memory\n";
            return kStatusFailure;
        } catch (const std::exception& e) {
            // A fault of the program itself, such as a broken invariant check, or a
            // refusal of the system (no thread could be started): reported as a
            // failure rather than left to end the process by an abort.
            std::cerr << "vardelm " << command->get_name() << ": internal error: " << e.what() << "\n";
            return kStatusFailure;
        }
    }
    return kStatusUsage;
}
