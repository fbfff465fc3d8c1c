// The entry of `vardelm`, the command-line companion for simulation studies.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include <CLI/CLI.hpp>

#include "companion/cli/Subcommands.h"
#include "companion/cli/Version.h"
#include "companion/files/CommandError.h"
#include "core/RunError.h"

namespace {

using namespace vardelm;

// The first word that is not an option, when it names no subcommand. The
// option parser would only say that a subcommand is required.
const char* unknownSubcommand(const int argc, char** argv) {
    for (int k = 1; k < argc; ++k) {
        if (argv[k][0] == '-') continue;
        for (const Subcommand& subcommand : subcommands())
            if (std::strcmp(argv[k], subcommand.name) == 0) return nullptr;
        return argv[k];
    }
    return nullptr;
}

std::string knownSubcommands() {
    std::string names;
    for (const Subcommand& subcommand : subcommands())
        names += (names.empty() ? "" : ", ") + std::string(subcommand.name);
    return names;
}

int parseAndRun(const int argc, char** argv) {
    CLI::App app{"vardelm: Moran's I correlograms of whole simulation studies", "vardelm"};
    app.set_version_flag("--version", versionLine());
    app.require_subcommand(1);
    std::vector<std::pair<CLI::App*, CommandAction>> actions;
    for (const Subcommand& subcommand : subcommands()) {
        CLI::App* command = app.add_subcommand(subcommand.name, subcommand.summary);
        actions.emplace_back(command, subcommand.define(*command));
    }
    if (const char* unknown = unknownSubcommand(argc, argv)) {
        std::cerr << "vardelm: unknown subcommand " << unknown << " (the subcommands are " << knownSubcommands()
                  << ")\nRun with --help for more information.\n";
        return kStatusUsage;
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
        const std::string name = "vardelm " + command->get_name();
        try {
            return action();
        } catch (const CommandError& e) {
            std::cerr << name << ": " << e.message << "\n";
            return e.status;
        } catch (const std::bad_alloc&) {
            std::cerr << name << ": out of memory\n";
            return kStatusFailure;
        } catch (const RunError& e) {
            std::cerr << name << ": " << failureMessage(e.number) << " (failure " << e.number << ")\n";
            return kStatusFailure;
        } catch (const std::exception& e) {
            // A fault of the program itself, such as a broken invariant check:
            // reported as a failure rather than left to end the process by an
            // abort.
            std::cerr << name << ": internal error: " << e.what() << "\n";
            return kStatusFailure;
        } catch (...) {
            std::cerr << name << ": internal error: an unexpected exception\n";
            return kStatusFailure;
        }
    }
    return kStatusUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // A write beyond the file-size limit then fails with its own error,
    // which the outputs report, instead of ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    try {
        return parseAndRun(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("vardelm: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vardelm: internal error: %s\n", e.what());
    } catch (...) {
        std::fputs("vardelm: internal error: an unexpected exception\n", stderr);
    }
    return kStatusFailure;
}
