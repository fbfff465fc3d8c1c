/*
 * Describes the trait models through one table that ties each kind to its name and required
 * parameters. Lookups by name, lookups by kind and the list of names all scan that table, so they
 * agree and follow its order. Option names and allowed ranges belong to the parameters instead and
 * sit in separate switches. Problems are returned, not thrown: no kind for an unknown name, a
 * message for a bad value.
 */
#include "companion/simulation/TraitModel.h"

#include <cmath>

namespace vardelm {

namespace {

struct ModelEntry {
    TraitModelKind kind;
    const char* name;
    std::vector<TraitParameter> required;
};

const std::vector<ModelEntry>& modelTable() {
    using P = TraitParameter;
    // Built once, on the first call, and never changed, so references and name pointers into it
    // stay valid until the program ends.
    static const std::vector<ModelEntry> table = {
        {TraitModelKind::Brownian, "bm", {}},
        {TraitModelKind::OrnsteinUhlenbeck, "ou", {P::Alpha, P::Theta}},
        {TraitModelKind::EarlyBurst, "eb", {P::RateChange}},
        {TraitModelKind::Lambda, "lambda", {P::Lambda}},
        {TraitModelKind::Kappa, "kappa", {P::Kappa}},
        {TraitModelKind::Delta, "delta", {P::Delta}},
        {TraitModelKind::WhiteNoise, "none", {}},
    };
    return table;
}

const ModelEntry& entryOf(const TraitModelKind kind) {
    for (const ModelEntry& entry : modelTable())
        if (entry.kind == kind) return entry;
    // A kind without a row would pass for Brownian motion, so a new kind needs its row in the
    // table.
    return modelTable().front();
}

}  // namespace

std::optional<TraitModelKind> traitModelNamed(const std::string_view name) {
    for (const ModelEntry& entry : modelTable())
        if (name == entry.name) return entry.kind;
    return std::nullopt;
}

const char* traitModelName(const TraitModelKind kind) { return entryOf(kind).name; }

std::string traitModelNames() {
    std::string names;
    for (const ModelEntry& entry : modelTable()) names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

const char* traitParameterOption(const TraitParameter parameter) {
    switch (parameter) {
        case TraitParameter::Sigma2: return "--sigma2";
        case TraitParameter::Root: return "--root";
        case TraitParameter::Alpha: return "--alpha";
        case TraitParameter::Theta: return "--theta";
        case TraitParameter::RateChange: return "--rate-change";
        case TraitParameter::Lambda: return "--lambda";
        case TraitParameter::Kappa: return "--kappa";
        case TraitParameter::Delta: return "--delta";
    }
    return "";
}

std::vector<TraitParameter> requiredParameters(const TraitModelKind kind) { return entryOf(kind).required; }

std::vector<TraitParameter> optionalParameters(TraitModelKind) {
    // The rate and the root's value (for white noise: the variance and the
    // mean) apply to every model.
    return {TraitParameter::Sigma2, TraitParameter::Root};
}

std::string parameterProblem(const TraitParameter parameter, const double value) {
    // Must come first: NaN compares false with everything, so the tests for alpha, kappa and
    // lambda below would let it through.
    if (!std::isfinite(value)) return "must be a finite number";
    switch (parameter) {
        case TraitParameter::Sigma2:
            if (!(value > 0)) return "must be above 0";
            break;
        case TraitParameter::Alpha:
        case TraitParameter::Kappa:
            if (value < 0) return "must be 0 or more";
            break;
        case TraitParameter::Lambda:
            if (value < 0 || value > 1) return "must lie within [0, 1]";
            break;
        case TraitParameter::Delta:
            // Zero is refused here, unlike for kappa: t^0 would put every node below the root at
            // depth 1.
            if (!(value > 0)) return "must be above 0";
            break;
        case TraitParameter::Root:
        case TraitParameter::Theta:
        // Any finite value will do; a negative rate change means a rate that falls with depth.
        case TraitParameter::RateChange: break;
    }
    return "";
}

}  // namespace vardelm
