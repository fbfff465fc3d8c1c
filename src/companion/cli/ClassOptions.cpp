/*
 * Turns the command-line choice of distance classes into limits ready for sorting, and reports
 * what a sorting left out. addClassOptions has the parser fill a ClassChoice; comparedDistances
 * then brings the distances to the precision of the chosen rules, and chooseClasses expects that
 * result, since proposals are made from it. The limits come out both as applied and as they would
 * be given again, because the classic rules change them. reportSorting comes last and works from
 * the counts of the finished sorting.
 */
#include "companion/cli/ClassOptions.h"

#include <cstdio>

#include "companion/cli/NumberOptions.h"
#include "companion/files/CommandError.h"
#include "companion/study/ClassProposals.h"
#include "companion/study/LimitList.h"
#include "companion/study/StudyError.h"
#include "core/RunError.h"

namespace vardelm {

void addClassOptions(CLI::App& command, ClassChoice& choice) {
    auto* group = command.add_option_group("classes", "How the distance classes are chosen (one of)");
    group->add_option("--limits", choice.limits,
                      "Class limits L1,...,LK+1, rising strictly (with --classic: as typed in the dialogue)");
    addCountOption(*group, "--equal-pairs", choice.equalPairs, "Propose K classes with about equal pair counts", 1);
    addCountOption(*group, "--equal-width", choice.equalWidth, "Propose K classes of equal width", 1);
    // Exactly one option of the group must be given, so chooseClasses can take equalPairs +
    // equalWidth as the count asked for and read a sum of 0 as --limits.
    group->require_option(1);
    command.add_flag("--classic", choice.classic,
                     "Sort pairs into classes by the classic rules of VARDELM2.EXE instead of vardelm's own "
                     "(see below)");
    command.footer(classRulesHelp());
}

std::string classRulesHelp() {
    return "Class rules:\n"
           "  vardelm's own (the default): the limits L1 < L2 < ... < LK+1 must rise strictly and are taken\n"
           "    as given; class k holds the pairs at distances d with Lk <= d < Lk+1, the last class also\n"
           "    d = LK+1, so every pair from L1 to LK+1 is in exactly one class; distances are doubles,\n"
           "    and one within a billionth of a limit counts as at the limit.\n"
           "  --classic: the rules of VARDELM2.EXE's result files: distances and limits in single\n"
           "    precision, the first limit raised by 0.001 once for every limit typed, class k holding\n"
           "    Lk <= d < Lk+1 (the last limit excluded), limits read by the dialogue's number rules;\n"
           "    limits may fall. --stats and --corr need these rules.\n";
}

std::vector<double> comparedDistances(const ClassChoice& choice, const std::vector<double>& distances) {
    // The own rules compare doubles, so the list goes back unchanged. The classic rules need
    // single precision, and a value beyond its range arrives here as a RunError, which becomes a
    // message naming the option.
    if (!choice.classic) return distances;
    try {
        return realDistances(distances);
    } catch (const RunError&) {
        throw CommandError{"--classic: a distance lies beyond the single precision of the classic rules"};
    }
}

ChosenClasses chooseClasses(const ClassChoice& choice, const std::vector<double>& compared, const std::size_t species) {
    // An empty list goes in as a matrix of zero species whatever `species` says, which lets a
    // caller with --limits pass no distances at all.
    return chooseClasses(choice, squareDistances(compared, compared.empty() ? 0 : species), {});
}

ChosenClasses chooseClasses(const ClassChoice& choice, const PairDistances& compared, const ParallelWork& work) {
    const RuleSet rules = choice.rules();
    ChosenClasses chosen;
    const std::size_t asked = choice.equalPairs + choice.equalWidth;
    if (asked > 0) {
        const ClassProposal proposal = choice.equalPairs > 0
                                           ? proposeEqualPairs(compared, choice.equalPairs, rules, work)
                                           : proposeEqualWidth(compared, choice.equalWidth, rules, work);
        // One class needs two limits; the check also keeps the subtraction below from wrapping
        // around when the proposal is empty.
        if (proposal.limits.size() < 2) throw CommandError{"no pair of species to sort into classes"};
        chosen.listed = proposal.limits;
        const std::size_t made = proposal.limits.size() - 1;
        // Pairs at one distance cannot be split, so a proposal may fall short. With 5 classes
        // asked for and 4 limits proposed, made is 3 and the note opens with "--equal-pairs 5: 3
        // classes".
        if (made < asked)
            chosen.note = std::string(choice.equalPairs ? "--equal-pairs" : "--equal-width") + " " +
                          std::to_string(asked) + ": " + std::to_string(made) + (made == 1 ? " class" : " classes") +
                          ", since the " + std::to_string(compared.pairs()) + " pairs lie at only " +
                          std::to_string(proposal.distinctDistances) +
                          " distinct distances and pairs at one distance share a class";
    } else {
        // Limits typed with blanks between them, as in an answers file, read
        // as one item: said so rather than what the one item lacks.
        const bool blanksBetween = choice.limits.find(',') == std::string::npos &&
                                   choice.limits.find_first_of(" \t;") != std::string::npos &&
                                   choice.limits.find_first_not_of(" \t;") != std::string::npos;
        // "0 3 6" sets blanksBetween and gets this hint; "0, 3 6" has a comma and a text of blanks
        // alone has no item, so those two get the ordinary messages.
        const std::string commas =
            "--limits \"" + choice.limits + "\": the limits are separated by commas, as in 0,3,6";
        try {
            chosen.listed = parseLimitList(choice.limits, rules);
        } catch (const StudyError& error) {
            if (blanksBetween) throw CommandError{commas, kStatusUsage};
            throw CommandError{std::string("--limits: ") + error.what(), kStatusUsage};
        }
        // The parser may also accept such text and return fewer than two limits, so the hint about
        // commas is tried again before the general message.
        if (chosen.listed.size() < 2 && blanksBetween) throw CommandError{commas, kStatusUsage};
        if (chosen.listed.size() < 2)
            throw CommandError{"--limits: at least two limits are needed for one class", kStatusUsage};
        // At most 65535 limits pass, which makes 65534 classes.
        if (chosen.listed.size() > 0xFFFF) throw CommandError{"--limits: too many classes", kStatusUsage};
    }
    if (rules == RuleSet::classic) {
        // listed keeps the limits for showing, typed holds them in single precision, and the
        // applied limits are worked out from typed. By the rule in the help text, 0,3,6 has three
        // limits, so its first is applied as about 0.003.
        for (const double limit : chosen.listed) chosen.typed.push_back(static_cast<Real>(limit));
        chosen.limits = classicClassLimits(chosen.typed);
        return chosen;
    }
    try {
        // Proposed limits pass through the same call as typed ones; the message says which of the
        // two was refused.
        chosen.limits = ownClassLimits(chosen.listed);
    } catch (const StudyError& error) {
        throw CommandError{std::string(asked > 0 ? "the proposed limits: " : "--limits: ") + error.what(),
                           kStatusUsage};
    }
    return chosen;
}

void reportSorting(const char* command, const ClassSorting& sorting, const RuleSet rules) {
    const std::vector<DistanceClass>& classes = sorting.classes;
    const auto bounds = [&](const DistanceClass& c, const bool last) {
        // Only the last class under vardelm's own rules includes its upper limit: limits 0,3,6
        // print as [0, 3) and [3, 6].
        const bool closed = last && rules == RuleSet::vardelm;
        return "[" + limitText(c.lower, rules) + ", " + limitText(c.upper, rules) + (closed ? "]" : ")");
    };
    std::size_t empty = 0;
    for (const DistanceClass& c : classes) empty += c.pairs == 0;
    // Thrown before anything is printed. The test for an empty list comes first because front()
    // and back() need a class.
    if (!classes.empty() && empty == classes.size())
        throw CommandError{"every class is empty: no pair of species lies from " +
                           limitText(classes.front().lower, rules) + " to " + limitText(classes.back().upper, rules) +
                           " (" + std::to_string(sorting.below) + " of the " + std::to_string(sorting.pairs) +
                           " pairs lie below the first limit, " + std::to_string(sorting.above) + " above the last)"};
    if (sorting.inNoClass > 0) {
        // What is neither below nor above lies between limits that fall: 10 pairs in no class, 4
        // below and 3 above leave 3. The counts are unsigned, so below and above must both be part
        // of inNoClass.
        const std::size_t between = sorting.inNoClass - sorting.below - sorting.above;
        // The wording for the last limit follows the rules: the classic ones exclude it, so a pair
        // exactly there is in no class.
        std::fprintf(
            stderr,
            "vardelm %s: %zu of the %zu pairs are in no class: %zu below the first limit %s, %zu %s the last limit %s",
            command, sorting.inNoClass, sorting.pairs, sorting.below, limitText(classes.front().lower, rules).c_str(),
            sorting.above, rules == RuleSet::classic ? "at or above" : "above",
            limitText(classes.back().upper, rules).c_str());
        if (between > 0) std::fprintf(stderr, ", %zu between limits that fall", between);
        std::fprintf(stderr, "\n");
    }
    for (std::size_t k = 0; k < classes.size(); ++k)
        if (classes[k].pairs == 0)
            std::fprintf(stderr, "vardelm %s: class %zu %s holds no pair\n", command, k + 1,
                         bounds(classes[k], k + 1 == classes.size()).c_str());
}

}  // namespace vardelm
