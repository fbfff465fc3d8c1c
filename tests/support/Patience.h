// How long the tests wait for a program before they give up. Only a failing
// test ever waits this long; on a slow or busy machine VARDELM_TEST_PATIENCE
// (a factor, 1 when unset) lengthens every wait.
#pragma once

#include <chrono>

using Milliseconds = std::chrono::milliseconds;

// `base` times the factor from the environment.
Milliseconds patience(Milliseconds base);

// The usual wait: five seconds times the factor.
inline const Milliseconds kPatience = patience(Milliseconds{5000});
