/*
 * Checks the typed text of a number and rewrites it in place as plain decimal, so that the parser
 * converts the same digits that were held against the range.
 */
#include "companion/cli/NumberOptions.h"

#include <cerrno>
#include <cstdlib>

namespace vardelm {

CLI::Validator wholeNumber(const std::uint64_t least, const std::uint64_t most) {
    const std::string range = "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
    return CLI::Validator(
        [least, most, range](std::string& text) -> std::string {
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
                return "\"" + text + "\" is not " + range;
            // "007" becomes "7", and "000", which has no other digit, becomes a single "0".
            const std::size_t first = text.find_first_not_of('0');
            text = first == std::string::npos ? std::string("0") : text.substr(first);
            // strtoull tells of overflow through errno and leaves it alone on success, so an old
            // ERANGE must be cleared first.
            errno = 0;
            const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
            if (errno == ERANGE || value < least || value > most) return text + " is not " + range;
            return std::string();
        },
        "UINT", "whole number");
}

CLI::Option* addThreadsOption(CLI::App& command, unsigned& threads) {
    return command
        .add_option("--threads", threads,
                    "Threads to use, up to " + std::to_string(kMostThreads) + " (default, or 0: every core)")
        ->check(wholeNumber(0, kMostThreads));
}

}  // namespace vardelm
