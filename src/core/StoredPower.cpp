/*
 * Computes the power literally, where the header's shortcuts settle no Real.
 */
#include "core/StoredPower.h"

namespace vardelm {

Real storedPower(const Real base, const Real exponent) { return roundToReal(power(base, exponent)); }

}  // namespace vardelm
