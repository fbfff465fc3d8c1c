// Helpers for tests of code that ends the run through `fail`.
#pragma once

#include <functional>

#include "core/RunError.h"

// The failure number that `action` raised, or 0 when it returned normally.
int failureOf(const std::function<void()>& action);
