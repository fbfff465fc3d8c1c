// The models of trait evolution along a tree that `vardelm simulate` draws
// from, with their parameters as the literature names them, and the checks
// of those parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardelm {

enum class TraitModelKind {
    Brownian,           // bm: rate sigma2
    OrnsteinUhlenbeck,  // ou: pull alpha towards the optimum theta, rate sigma2
    EarlyBurst,         // eb: rate sigma2 e^(a t) at depth t, a the rate change
    Lambda,             // Brownian motion on the tree with Pagel's lambda
    Kappa,              // ... with Pagel's kappa
    Delta,              // ... with Pagel's delta
    WhiteNoise,         // none: independent values, no signal
};

enum class TraitParameter { Sigma2, Root, Alpha, Theta, RateChange, Lambda, Kappa, Delta };

struct TraitModel {
    TraitModelKind kind = TraitModelKind::Brownian;
    double sigma2 = 1;
    double root = 0;              // the root's value; the mean of white noise
    bool stationaryRoot = false;  // ou: the root drawn from the stationary distribution
    double alpha = 0;
    double theta = 0;
    double rateChange = 0;
    double lambda = 1;
    double kappa = 1;
    double delta = 1;
};

// The model of a name ("bm", "ou", "eb", "lambda", "kappa", "delta", "none").
std::optional<TraitModelKind> traitModelNamed(std::string_view name);
const char* traitModelName(TraitModelKind kind);
// "bm, ou, eb, lambda, kappa, delta, none"
std::string traitModelNames();

// The command-line option of a parameter, "--sigma2" and so on.
const char* traitParameterOption(TraitParameter parameter);

// The parameters a model must be given and those it may be given.
std::vector<TraitParameter> requiredParameters(TraitModelKind kind);
std::vector<TraitParameter> optionalParameters(TraitModelKind kind);

// Why `value` is not allowed for `parameter`; empty when it is. Every value
// must be finite; sigma2 above 0, alpha and kappa 0 or more, lambda within
// [0, 1], delta above 0.
std::string parameterProblem(TraitParameter parameter, double value);

}  // namespace vardelm
