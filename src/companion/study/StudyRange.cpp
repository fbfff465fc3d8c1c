/*
 * Turns the text of a simulation range into two numbers, tells whether it fits a study, and cuts a
 * study's values down to it. The range has to be checked against the study's size before it is
 * used for cutting, because the cutting step makes no check of its own.
 */
#include "companion/study/StudyRange.h"

#include <charconv>

namespace vardelm {

namespace {

bool parseNumber(std::string_view text, std::size_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing end with the end of the text refuses leftover characters, as in "3-5x" or "3-5-7".
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<SimulationRange> parseSimulationRange(const std::string_view text) {
    SimulationRange range;
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        if (!parseNumber(text, range.first)) return std::nullopt;
        range.last = range.first;
    } else if (!parseNumber(text.substr(0, dash), range.first) || !parseNumber(text.substr(dash + 1), range.last)) {
        return std::nullopt;
    }
    if (range.first < 1 || range.last < range.first) return std::nullopt;
    return range;
}

std::string rangeProblem(const SimulationRange& range, const std::size_t simulations) {
    if (range.last <= simulations) return {};
    return "simulations " + std::to_string(range.first) + " to " + std::to_string(range.last) + " go beyond the " +
           std::to_string(simulations) + " of the study";
}

void restrictToRange(StudyInput& input, const SimulationRange& range) {
    // Needs the old firstSimulation, which is overwritten below. With firstSimulation 1, 10
    // species and range 4 to 6, 30 leading values go and the next 30 stay.
    const std::size_t skipped = range.first - input.firstSimulation;
    const std::size_t kept = range.last - range.first + 1;
    input.values.erase(input.values.begin(),
                       input.values.begin() + static_cast<std::ptrdiff_t>(skipped * input.species));
    input.values.resize(kept * input.species);
    input.simulations = kept;
    input.firstSimulation = range.first;
}

}  // namespace vardelm
