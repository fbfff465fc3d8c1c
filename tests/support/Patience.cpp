/*
 * Scales a wait by an environment factor that can only lengthen it.
 */
#include "support/Patience.h"

#include <cstdlib>
#include <string>

Milliseconds patience(const Milliseconds base) {
    const char* text = std::getenv("VARDELM_TEST_PATIENCE");
    double factor = 1;
    if (text != nullptr) {
        try {
            factor = std::stod(text);
        } catch (...) {
            factor = 1;
        }
    }
    // Negated so that NaN, too, falls back to 1.
    if (!(factor >= 1)) factor = 1;
    return Milliseconds{static_cast<long long>(static_cast<double>(base.count()) * factor)};
}
