/*
 * Matches lists of species names by position and refuses repeated, missing or unexpected names
 * with messages that quote them. One list is indexed and checked for repeats, the names of the
 * other are looked up in that index in parallel slices, and the positions found then show which
 * names were left over. The index holds positions, so it has to be used with the very list it was
 * built from.
 */
#include "companion/files/SpeciesNames.h"

#include <algorithm>
#include <atomic>

namespace vardelm {

namespace {

// At most this many names are listed in one message; the rest are counted.
constexpr std::size_t kNamesShown = 5;

// Seven names are shown as the first five and "and 2 more".
std::string listNames(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
        if (i > 0) text += ", ";
        text += "\"" + names[i] + "\"";
    }
    if (names.size() > kNamesShown) text += " and " + std::to_string(names.size() - kNamesShown) + " more";
    return text;
}

// Pieces of a list of `count` names for the threads of `work`.
std::size_t piecesOf(const std::size_t count, const ParallelWork& work) {
    // Never 0, even for an empty list, so callers can divide by it. With 4 threads, 10000 names
    // make 3 pieces, and 100000 names make 16 rather than 25.
    return std::min<std::size_t>(count / 4096 + 1, std::size_t{4} * std::max(work.threads, 1u));
}

// For each of `species`, the position in `given` of its name, or
// NameIndex::none.
std::vector<std::size_t> positionsIn(const std::vector<std::string>& species, const std::vector<std::string>& given,
                                     const NameIndex& index, const ParallelWork& work) {
    std::vector<std::size_t> position(species.size());
    const std::size_t pieces = piecesOf(species.size(), work);
    runItems(work, pieces, [&](const std::size_t p) {
        // The slices meet without gap or overlap: 10000 names in 3 pieces split at 3333 and 6666.
        // Each piece writes only its own elements of `position`, so no lock is needed.
        for (std::size_t s = species.size() * p / pieces; s < species.size() * (p + 1) / pieces; ++s)
            position[s] = index.find(given, species[s]);
    });
    return position;
}

// The names of `given` at no position of `position`, in their order.
std::vector<std::string> namesLeft(const std::vector<std::string>& given, const std::vector<std::size_t>& position) {
    std::vector<char> used(given.size(), 0);
    // The mark for a name not found is no position and must not be used to index `used`.
    for (const std::size_t p : position)
        if (p != NameIndex::none) used[p] = 1;
    std::vector<std::string> extra;
    for (std::size_t i = 0; i < given.size(); ++i)
        if (!used[i]) extra.push_back(given[i]);
    return extra;
}

}  // namespace

// Underscores become blanks and nothing else changes, so "Homo_sapiens" and "Homo sapiens" share a
// key while a difference in case still counts.
std::string speciesKey(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c == '_') c = ' ';
    return key;
}

NameIndex distinctNames(const std::vector<std::string>& names, const std::string& what, const ParallelWork& work) {
    NameIndex index = indexNames(names, work);
    // Positions are told from 1: a name at indexes 0 and 2 is reported at 1 and 3.
    if (index.firstRepeat != NameIndex::none)
        throw SpeciesNameError(what + " names species \"" + names[index.firstRepeat] + "\" twice (at " +
                               std::to_string(index.repeated + 1) + " and " + std::to_string(index.firstRepeat + 1) +
                               ")");
    return index;
}

void requireDistinctNames(const std::vector<std::string>& names, const std::string& what, const ParallelWork& work) {
    distinctNames(names, what, work);
}

bool sameNamesInOrder(const std::vector<std::string>& a, const std::vector<std::string>& b, const ParallelWork& work) {
    if (a.size() != b.size()) return false;
    const std::size_t pieces = piecesOf(a.size(), work);
    // Only ever goes from true to false and guards no other data, so relaxed access is enough
    // within the pieces.
    std::atomic<bool> same{true};
    runItems(work, pieces, [&](const std::size_t p) {
        for (std::size_t i = a.size() * p / pieces; i < a.size() * (p + 1) / pieces; ++i) {
            if (!sameSpecies(a[i], b[i])) {
                same.store(false, std::memory_order_relaxed);
                return;
            }
            // Looks at the flag once in 1024 names, so that the other pieces stop soon after a
            // difference is found without reading shared memory for each name.
            if ((i & 1023) == 0 && !same.load(std::memory_order_relaxed)) return;
        }
    });
    return same.load();
}

std::vector<std::size_t> matchSpecies(const std::vector<std::string>& species, const std::vector<std::string>& given,
                                      const std::string& speciesWhat, const std::string& givenWhat,
                                      const ParallelWork& work) {
    // The given names are checked for repeats before anything is compared, which the shortcut for
    // equal lists in the other overload relies on.
    return matchSpecies(species, given, distinctNames(given, givenWhat, work), speciesWhat, givenWhat, work);
}

// `givenIndex` must come from `given` with its names already found distinct, as distinctNames
// returns it; no repeat in `given` is looked for here.
std::vector<std::size_t> matchSpecies(const std::vector<std::string>& species, const std::vector<std::string>& given,
                                      const NameIndex& givenIndex, const std::string& speciesWhat,
                                      const std::string& givenWhat, const ParallelWork& work) {
    // The same species in the same order, as a table written from the tree
    // itself names them: each is where it stands, and they are distinct as
    // the given names are.
    if (sameNamesInOrder(species, given, work)) {
        std::vector<std::size_t> position(species.size());
        for (std::size_t i = 0; i < position.size(); ++i) position[i] = i;
        return position;
    }
    requireDistinctNames(species, speciesWhat, work);
    // With both lists distinct, nothing missing and nothing extra means that each given position
    // is found exactly once. Species A, B, D against given A, B, C leave D missing and C extra,
    // and one message tells both.
    const std::vector<std::size_t> found = positionsIn(species, given, givenIndex, work);
    std::vector<std::string> missing;
    for (std::size_t s = 0; s < species.size(); ++s)
        if (found[s] == NameIndex::none) missing.push_back(species[s]);
    const std::vector<std::string> extra = namesLeft(given, found);
    std::string problem;
    if (!missing.empty()) problem = givenWhat + " lacks " + speciesWhat + "'s species " + listNames(missing);
    if (!extra.empty()) {
        if (!problem.empty()) problem += "; ";
        problem += givenWhat + " names " + listNames(extra) + ", not in " + speciesWhat;
    }
    if (!problem.empty()) throw SpeciesNameError(problem);
    return found;
}

// Unlike matchSpecies, this lets species go unnamed and refuses only given names that match none.
// Species A, B, C with given C, A are found at 1, none, 0, which gives true, false, true.
std::vector<bool> namedSpecies(const std::vector<std::string>& species, const std::vector<std::string>& given,
                               const std::string& speciesWhat, const std::string& givenWhat, const ParallelWork& work) {
    const NameIndex index = distinctNames(given, givenWhat, work);
    requireDistinctNames(species, speciesWhat, work);
    const std::vector<std::size_t> found = positionsIn(species, given, index, work);
    const std::vector<std::string> extra = namesLeft(given, found);
    if (!extra.empty()) throw SpeciesNameError(givenWhat + " names " + listNames(extra) + ", not in " + speciesWhat);
    std::vector<bool> named(species.size());
    // Filled on one thread: neighbouring elements of a vector<bool> may share a byte, so slices
    // could not write them side by side without a race.
    for (std::size_t s = 0; s < species.size(); ++s) named[s] = found[s] != NameIndex::none;
    return named;
}

}  // namespace vardelm
