// Options that take a whole number, such as a count or a seed: the text
// must be decimal digits alone, within the range the option allows; a sign,
// a fraction, another base or a number beyond the range is refused by the
// option parser, which names the option.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include <CLI/CLI.hpp>

namespace vardelm {

// The check of a whole number from `least` to `most`. Leading zeros are
// dropped, so that the number is never read in another base.
CLI::Validator wholeNumber(std::uint64_t least, std::uint64_t most);

template <typename Count>
CLI::Option* addCountOption(CLI::App& command, const std::string& name, Count& value, const std::string& description,
                            const std::uint64_t least = 0) {
    return command.add_option(name, value, description)->check(wholeNumber(least, std::numeric_limits<Count>::max()));
}

// The most threads --threads takes.
inline constexpr unsigned kMostThreads = 1024;

// --threads: 1 to kMostThreads, or 0 (the default) for every core.
CLI::Option* addThreadsOption(CLI::App& command, unsigned& threads);

}  // namespace vardelm
