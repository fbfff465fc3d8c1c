/*
 * Runs an action and turns a thrown RunError into its number.
 */
#include "support/Failures.h"

using namespace vardelm;

int failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RunError& error) {
        return error.number;
    }
    return 0;
}
