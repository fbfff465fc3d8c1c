// Species matched by name: each species finds its own column whatever the
// order, an underscore stands for a blank, and names that do not pair off are
// refused with the species named, the same on one thread or several.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "companion/files/ParallelPieces.h"
#include "companion/files/SpeciesNames.h"

using namespace vardelm;

namespace {

// The match, or the refusal's message.
std::string matchOf(const std::vector<std::string>& species, const std::vector<std::string>& given,
                    const ParallelWork& work) {
    // Both outcomes become one string, so a table row can expect either: the positions, each
    // followed by a blank, such as "1 2 0 ", or the refusal's text. An empty match gives "".
    try {
        std::string shown;
        // The positions run in the order of the species and count from 0, while the refusals'
        // messages count from 1.
        for (const std::size_t p : matchSpecies(species, given, "the tree", "the header", work))
            shown += std::to_string(p) + " ";
        return shown;
    } catch (const SpeciesNameError& error) {
        // Only this error is turned into text; another exception leaves the function and fails the
        // test that called it.
        return error.what();
    }
}

TEST(SpeciesNames, EachSpeciesFindsItsNameWhereverItStands) {
    const std::vector<std::string> species = {"Homo sapiens", "Pan", "Gorilla"};
    // The result is indexed by species and holds places in the given list: "Homo sapiens" stands
    // at 1, "Pan" at 2 and "Gorilla" at 0. Swapping the two roles would give 2, 0, 1, so the order
    // of the lists matters here.
    EXPECT_EQ(matchSpecies(species, {"Gorilla", "Homo_sapiens", "Pan"}, "the tree", "the header"),
              (std::vector<std::size_t>{1, 2, 0}));
}

TEST(SpeciesNames, RefusalsNameTheSpecies) {
    const struct {
        std::vector<std::string> species;
        std::vector<std::string> given;
        // Rows that are accepted hold the positions here, as matchOf writes them.
        const char* message;
    } cases[] = {
        {{"A", "B", "C"}, {"A", "B"}, "the header lacks the tree's species \"C\""},
        {{"A", "B", "C"}, {"A", "B", "C", "D"}, "the header names \"D\", not in the tree"},
        {{"A", "B", "C"},
         {"A", "B", "X"},
         "the header lacks the tree's species \"C\"; the header names \"X\", not in the tree"},
        {{"A", "B", "C"}, {"A", "B", "C", "A"}, "the header names species \"A\" twice (at 1 and 4)"},
        {{"A", "B", "C"}, {"A", "B", "C", "B_"}, "the header names \"B_\", not in the tree"},
        {{"A", "B", "C"}, {"A b", "A_b"}, "the header names species \"A_b\" twice (at 1 and 2)"},
        // The first name that repeats an earlier one, not the first name repeated.
        {{"A", "B", "C"}, {"A", "B", "B", "A"}, "the header names species \"B\" twice (at 2 and 3)"},
        // The given names are refused before the species, the species before what is missing.
        {{"A", "A", "C"}, {"C", "C"}, "the header names species \"C\" twice (at 1 and 2)"},
        {{"A", "A", "C"}, {"C", "A"}, "the tree names species \"A\" twice (at 1 and 2)"},
        // Equal in order, but each name twice.
        {{"A", "A"}, {"A", "A"}, "the header names species \"A\" twice (at 1 and 2)"},
        {{"A"},
         {"A", "b1", "b2", "b3", "b4", "b5", "b6", "b7"},
         "the header names \"b1\", \"b2\", \"b3\", \"b4\", \"b5\" and 2 more, not in the tree"},
        {{"x y", "A", "z_w"}, {"x_y", "A", "z w"}, "0 1 2 "},
        {{}, {}, ""},
    };
    // One thread and three must give the very same text, so the name reported may not depend on
    // which part of the work ends first.
    for (const auto& c : cases)
        for (const unsigned threads : {1u, 3u})
            EXPECT_EQ(matchOf(c.species, c.given, threadsOfTheirOwn(threads)), c.message) << threads << " threads";
}

// Lists long enough to be indexed in many parts, against a computation
// from the names sorted by key.
TEST(SpeciesNames, LongListsMatchAsTheirSortedKeysSay) {
    // A fixed seed makes a failure repeat from run to run.
    std::mt19937_64 random(20270102);
    const std::size_t n = 30000;
    std::vector<std::string> names;
    // The numbers never collide: 100003 is prime and larger than n, so i * 7919 leaves a different
    // remainder for each i. For example, i = 13 gives 102947 % 100003 = 2944, hence "sp2944_x".
    // Every third name has a blank instead of the underscore, so both spellings occur.
    for (std::size_t i = 0; i < n; ++i)
        names.push_back("sp" + std::to_string(i * 7919 % 100003) + (i % 3 ? "_x" : " x"));
    // The message of the first repeat: the name with the smallest position
    // whose key an earlier one has.
    const auto firstRepeat = [](const std::vector<std::string>& list, const std::string& what) {
        // Call this only with a list that has a repeat: without one, at stays list.size() and
        // list[at] reads past the end.
        std::vector<std::pair<std::string, std::size_t>> keyed;
        for (std::size_t i = 0; i < list.size(); ++i) keyed.emplace_back(speciesKey(list[i]), i);
        // Pairs sort by key and then by position, so equal keys become neighbours with their
        // positions ascending.
        std::sort(keyed.begin(), keyed.end());
        std::size_t at = list.size(), earlier = 0;
        for (std::size_t k = 1; k < keyed.size(); ++k)
            if (keyed[k].first == keyed[k - 1].first && keyed[k].second < at) {
                // Of all entries that follow one with the same key, the smallest position wins. In
                // A, B, B, A the repeats are at 2 and 3 counted from 0, so B is named.
                at = keyed[k].second;
                // Position 0 sorts no later than any entry of this key, so the search lands on the
                // key's first occurrence.
                earlier = std::lower_bound(keyed.begin(), keyed.end(), std::make_pair(keyed[k].first, std::size_t{0}))
                              ->second;
            }
        return what + " names species \"" + list[at] + "\" twice (at " + std::to_string(earlier + 1) + " and " +
               std::to_string(at + 1) + ")";
    };
    std::vector<std::string> shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    // Maps each key to its place in the shuffled list; the lists derived from that shuffle below
    // rely on it too.
    std::map<std::string, std::size_t> where;
    for (std::size_t i = 0; i < n; ++i) where[speciesKey(shuffled[i])] = i;
    std::string permuted;
    // Written as matchOf writes a match, with a blank after the last position as well.
    for (const std::string& s : names) permuted += std::to_string(where[speciesKey(s)]) + " ";
    // With underscores and blanks swapped in the given names.
    std::vector<std::string> swapped = shuffled;
    // Every given name now differs from its species in spelling, yet the expected positions stay
    // those of the plain shuffle.
    for (std::string& s : swapped)
        for (char& c : s) c = c == ' ' ? '_' : c == '_' ? ' ' : c;

    std::vector<std::string> repeats = shuffled;
    // Each place takes a name from an earlier one: 17000 % 7 is 4, so place 17000 copies place
    // 4659. That is the first repeat, reported as 4660 and 17001, although 29000 is written first.
    for (const std::size_t k : {29000, 17000, 25000}) repeats[k] = repeats[k - 12345 + k % 7];
    repeats[26000] = names[0];
    std::vector<std::string> speciesRepeats = names;
    // The name at 3 is repeated before the name at 2 is, so the message must name the former, at 4
    // and 20001. The header has no repeat in this case, or it would be refused first.
    speciesRepeats[20000] = names[3];
    speciesRepeats[21000] = names[2];
    std::vector<std::string> gaps = shuffled;
    std::string missing = "the header lacks the tree's species ";
    std::string extra = "; the header names ";
    for (std::size_t k = 0; k < 7; ++k) {
        const std::size_t at = where[speciesKey(names[k * 1000])];
        // Each replacement removes one species and adds one unknown name, so seven are missing and
        // seven are extra.
        gaps[at] = "new" + std::to_string(k);
    }
    // Missing species are listed in the tree's order; five are spelled out and the other two only
    // counted.
    for (std::size_t k = 0; k < 5; ++k) missing += (k ? ", \"" : "\"") + names[k * 1000] + "\"";
    missing += " and 2 more";
    std::vector<std::size_t> newAt;
    for (std::size_t k = 0; k < 7; ++k) newAt.push_back(where[speciesKey(names[k * 1000])]);
    // Extra names are listed in the header's order, so the places are sorted first; the numbers
    // after "new" need not ascend in the message.
    std::sort(newAt.begin(), newAt.end());
    for (std::size_t k = 0; k < 5; ++k) extra += (k ? ", \"" : "\"") + gaps[newAt[k]] + "\"";
    extra += " and 2 more, not in the tree";

    const struct {
        const char* what;
        // The lists are held by reference, not copied, so they must stay alive and unchanged while
        // the cases run.
        const std::vector<std::string>& species;
        const std::vector<std::string>& given;
        std::string expected;
    } cases[] = {
        {"in order", names, names,
         [&] {
             std::string s;
             for (std::size_t i = 0; i < n; ++i) s += std::to_string(i) + " ";
             return s;
         }()},
        {"shuffled", names, shuffled, permuted},
        {"blanks for underscores", names, swapped, permuted},
        {"repeats in the header", names, repeats, firstRepeat(repeats, "the header")},
        {"repeats in the tree", speciesRepeats, shuffled, firstRepeat(speciesRepeats, "the tree")},
        {"missing and extra", names, gaps, missing + extra},
    };
    // Only the first 2000 characters are compared, which keeps a failure readable. That covers the
    // refusals whole, but just the first few hundred positions of a match.
    for (const auto& c : cases)
        for (const unsigned threads : {1u, 4u})
            EXPECT_EQ(matchOf(c.species, c.given, threadsOfTheirOwn(threads)).substr(0, 2000),
                      c.expected.substr(0, 2000))
                << c.what << ", " << threads << " threads";
}

}  // namespace
