#include "support/Failures.h"

int failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RunError& error) {
        return error.number;
    }
    return 0;
}
