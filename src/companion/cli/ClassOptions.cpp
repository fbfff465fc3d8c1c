#include "companion/cli/ClassOptions.h"

#include "companion/files/CommandError.h"
#include "companion/study/ClassProposals.h"

namespace vardelm {

void addClassOptions(CLI::App& command, ClassChoice& choice, const bool withEqualWidth) {
    auto* group = command.add_option_group("classes", "How the distance classes are chosen (one of)");
    group->add_option("--limits", choice.limits,
                      "Class limits L1,...,Lk+1 as typed in the dialogue (the first is raised by 0.001 per limit)");
    group->add_option("--equal-pairs", choice.equalPairs, "Propose K classes with about equal pair counts")
        ->check(CLI::PositiveNumber);
    if (withEqualWidth)
        group->add_option("--equal-width", choice.equalWidth, "Propose K classes of equal width")
            ->check(CLI::PositiveNumber);
    group->require_option(1);
}

std::vector<Real> typedLimits(const ClassChoice& choice, const std::vector<Real>& distances,
                              const std::size_t species) {
    if (choice.equalPairs > 0) return proposeEqualPairs(distances, species, choice.equalPairs);
    if (choice.equalWidth > 0) return proposeEqualWidth(distances, species, choice.equalWidth);
    std::vector<Real> limits;
    try {
        limits = parseLimitList(choice.limits);
    } catch (const StudyError& error) {
        throw CommandError{std::string("--limits: ") + error.what(), kStatusUsage};
    }
    if (limits.size() < 2) throw CommandError{"--limits: at least two limits are needed for one class", kStatusUsage};
    if (limits.size() > 0xFFFF) throw CommandError{"--limits: too many classes", kStatusUsage};
    return limits;
}

}  // namespace vardelm
