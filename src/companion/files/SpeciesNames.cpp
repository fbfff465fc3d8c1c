#include "companion/files/SpeciesNames.h"

#include <algorithm>
#include <unordered_map>

namespace vardelm {

namespace {

// At most this many names are listed in one message; the rest are counted.
constexpr std::size_t kNamesShown = 5;

std::string listNames(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
        if (i > 0) text += ", ";
        text += "\"" + names[i] + "\"";
    }
    if (names.size() > kNamesShown) text += " and " + std::to_string(names.size() - kNamesShown) + " more";
    return text;
}

std::unordered_map<std::string, std::size_t> indexNames(const std::vector<std::string>& names,
                                                        const std::string& what) {
    std::unordered_map<std::string, std::size_t> index;
    index.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto [place, added] = index.emplace(speciesKey(names[i]), i);
        if (!added)
            throw SpeciesNameError(what + " names species \"" + names[i] + "\" twice (at " +
                                   std::to_string(place->second + 1) + " and " + std::to_string(i + 1) + ")");
    }
    return index;
}

}  // namespace

std::string speciesKey(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c == '_') c = ' ';
    return key;
}

void requireDistinctNames(const std::vector<std::string>& names, const std::string& what) { indexNames(names, what); }

std::vector<std::size_t> matchSpecies(const std::vector<std::string>& species, const std::vector<std::string>& given,
                                      const std::string& speciesWhat, const std::string& givenWhat) {
    const auto index = indexNames(given, givenWhat);
    // The same species in the same order, as a table written from the tree
    // itself names them: each is where it stands, and they are distinct as
    // the given names are.
    if (species.size() == given.size() &&
        std::equal(species.begin(), species.end(), given.begin(), [](const std::string& a, const std::string& b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                       return x == y || ((x == '_' || x == ' ') && (y == '_' || y == ' '));
                   });
        })) {
        std::vector<std::size_t> position(species.size());
        for (std::size_t i = 0; i < position.size(); ++i) position[i] = i;
        return position;
    }
    requireDistinctNames(species, speciesWhat);
    std::vector<std::size_t> position;
    std::vector<std::string> missing;
    std::vector<bool> used(given.size(), false);
    for (const std::string& name : species) {
        const auto found = index.find(speciesKey(name));
        if (found == index.end()) {
            missing.push_back(name);
            continue;
        }
        position.push_back(found->second);
        used[found->second] = true;
    }
    std::vector<std::string> extra;
    for (std::size_t i = 0; i < given.size(); ++i)
        if (!used[i]) extra.push_back(given[i]);
    std::string problem;
    if (!missing.empty()) problem = givenWhat + " lacks " + speciesWhat + "'s species " + listNames(missing);
    if (!extra.empty()) {
        if (!problem.empty()) problem += "; ";
        problem += givenWhat + " names " + listNames(extra) + ", not in " + speciesWhat;
    }
    if (!problem.empty()) throw SpeciesNameError(problem);
    return position;
}

std::vector<bool> namedSpecies(const std::vector<std::string>& species, const std::vector<std::string>& given,
                               const std::string& speciesWhat, const std::string& givenWhat) {
    auto index = indexNames(given, givenWhat);
    requireDistinctNames(species, speciesWhat);
    std::vector<bool> named(species.size(), false);
    for (std::size_t s = 0; s < species.size(); ++s) {
        const auto found = index.find(speciesKey(species[s]));
        if (found == index.end()) continue;
        named[s] = true;
        index.erase(found);
    }
    if (!index.empty()) {
        std::vector<std::size_t> left;
        for (const auto& entry : index) left.push_back(entry.second);
        std::sort(left.begin(), left.end());
        std::vector<std::string> extra;
        for (const std::size_t i : left) extra.push_back(given[i]);
        throw SpeciesNameError(givenWhat + " names " + listNames(extra) + ", not in " + speciesWhat);
    }
    return named;
}

}  // namespace vardelm
