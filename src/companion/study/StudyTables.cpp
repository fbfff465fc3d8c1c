/*
 * Checks that several results tables come from one study and then joins their rows. rowsOfOneStudy
 * goes through the rows once, comparing each with the very first row for the study-wide terms and
 * with the first row of its class for the class's own values, and noting the simulations it meets.
 * Gaps in the simulation numbers can be looked for only after that. The first problem found throws
 * a StudyError through refuse, so rows are returned only when all the checks have passed.
 */
#include "companion/study/StudyTables.h"

#include <iterator>
#include <map>
#include <utility>

#include "companion/study/NumberText.h"
#include "companion/study/StudyError.h"

namespace vardelm {

namespace {

[[noreturn]] void refuse(const std::string& message) { throw StudyError(StudyInputKind::results, message); }

// What a table says of its whole study: every row says the same.
struct StudyTerms {
    std::size_t species;
    std::uint64_t permutations;
    std::uint64_t seed;
    Alternative alternative;
    RuleSet rules;
};

// Without permutations the seed is taken as 0, so two tables with seeds 1 and 2 and no
// permutations agree.
StudyTerms termsOf(const StudyRow& row) {
    return {row.species, row.permutations, row.permutations > 0 ? row.seed : 0, row.alternative, row.rules};
}

// The first term in which the two differ, as "what: a, b"; empty when none.
std::string difference(const StudyTerms& a, const StudyTerms& b, const std::string& aWhere, const std::string& bWhere) {
    const auto pair = [&](const std::string& what, const std::string& x, const std::string& y) {
        return what + " " + x + " in " + aWhere + ", " + y + " in " + bWhere;
    };
    // A table that does not give the species count (0) is not refused for it.
    if (a.species != b.species && a.species != 0 && b.species != 0)
        return pair("species", std::to_string(a.species), std::to_string(b.species));
    // Permutations are compared before the seed: a table without them has its seed set to 0, and
    // the message would otherwise blame the seed.
    if (a.permutations != b.permutations)
        return pair("permutations", std::to_string(a.permutations), std::to_string(b.permutations));
    if (a.seed != b.seed) return pair("seed", std::to_string(a.seed), std::to_string(b.seed));
    if (a.alternative != b.alternative)
        return pair("alternative", std::string(alternativeName(a.alternative)),
                    std::string(alternativeName(b.alternative)));
    if (a.rules != b.rules) return pair("rules", std::string(ruleSetName(a.rules)), std::string(ruleSetName(b.rules)));
    return "";
}

std::string optionalText(const std::optional<double>& value) { return value ? doubleText(*value) : "none"; }

std::string classText(const StudyRow& row) {
    return "bounds " + doubleText(row.lower) + " to " + doubleText(row.upper) + ", " + std::to_string(row.pairs) +
           " pairs";
}

// The first way in which the rows of one class differ, as each shows it;
// empty texts when they do not.
std::pair<std::string, std::string> classDifference(const StudyRow& a, const StudyRow& b) {
    // The values are compared exactly, with no tolerance. E(I) counts only when both rows hold it,
    // so a table that lacks it is not refused for that.
    if (a.lower != b.lower || a.upper != b.upper || a.pairs != b.pairs) return {classText(a), classText(b)};
    if (a.moran.expected && b.moran.expected && *a.moran.expected != *b.moran.expected)
        return {"E(I) " + optionalText(a.moran.expected), "E(I) " + optionalText(b.moran.expected)};
    return {};
}

// Indices of the first row met for a class, which later rows of the class are compared with and
// which messages name as the source.
struct Place {
    std::size_t table;
    std::size_t row;
};

}  // namespace

std::vector<StudyRow> rowsOfOneStudy(const std::vector<StudyTable>& tables) {
    const StudyTable* first = nullptr;
    std::map<std::size_t, Place> classes;                             // the first row of each class
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> seen;  // (simulation, class) -> table
    std::map<std::size_t, std::size_t> simulations;                   // simulation -> table
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const StudyTable& table = tables[t];
        // An empty table is refused before it can become first, whose front row is read for each
        // row below.
        if (table.rows.empty()) refuse(table.name + " holds no simulation, only its header");
        if (!first) first = &table;
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const StudyRow& row = table.rows[r];
            const std::string problem = difference(termsOf(first->rows.front()), termsOf(row), first->name,
                                                   table.name + " (simulation " + std::to_string(row.simulation) + ")");
            if (!problem.empty()) refuse("tables of different studies: " + problem);
            // emplace leaves an existing entry alone, so place leads to the first row of the class
            // whether or not this row was added.
            const auto [place, added] = classes.emplace(row.classNumber, Place{t, r});
            if (!added) {
                const StudyTable& other = tables[place->second.table];
                const StudyRow& before = other.rows[place->second.row];
                const auto [was, is] = classDifference(before, row);
                // An empty first text stands for no difference; the text of a real one starts with
                // a word and cannot be empty.
                if (!was.empty())
                    refuse("tables of different studies: class " + std::to_string(row.classNumber) + " has " + was +
                           " in " + other.name + " (simulation " + std::to_string(before.simulation) + "), " + is +
                           " in " + table.name + " (simulation " + std::to_string(row.simulation) + ")");
            }
            const auto [twice, fresh] = seen.emplace(std::make_pair(row.simulation, row.classNumber), t);
            if (!fresh)
                refuse("simulation " + std::to_string(row.simulation) + ", class " + std::to_string(row.classNumber) +
                       " appears more than once: " +
                       (twice->second == t ? "twice in " + table.name
                                           : "in " + tables[twice->second].name + " and in " + table.name));
            // The other classes of the same simulation find the number already there, and the
            // table that gave it first is kept for the messages.
            simulations.emplace(row.simulation, t);
        }
    }
    // The map runs in rising order, so neighbours show each gap. Simulations 1 to 3 in one table
    // and 7 to 9 in another give before 3 and next 7, so 4 to 6 are named as missing. The first
    // number itself may be above 1.
    for (auto next = simulations.begin(); next != simulations.end(); ++next) {
        // end() marks that the first entry has no predecessor, as std::prev must not be given
        // begin().
        const auto before = next == simulations.begin() ? simulations.end() : std::prev(next);
        if (before == simulations.end() || next->first == before->first + 1) continue;
        const std::size_t from = before->first + 1;
        const std::size_t to = next->first - 1;
        refuse((from == to ? "simulation " + std::to_string(from) + " is"
                           : "simulations " + std::to_string(from) + " to " + std::to_string(to) + " are") +
               " missing: " + tables[before->second].name + " holds simulation " + std::to_string(before->first) +
               ", " + tables[next->second].name + " simulation " + std::to_string(next->first) +
               "; a table of them is needed to merge the study");
    }
    std::vector<StudyRow> rows;
    // The rows stay in the order of the tables given; correlogramsOf does its own sorting.
    for (const StudyTable& table : tables) rows.insert(rows.end(), table.rows.begin(), table.rows.end());
    return rows;
}

}  // namespace vardelm
