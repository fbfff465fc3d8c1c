// Included before every source of the package: every operation rounds as
// written, as in the command line's build, with no contraction of a
// multiplication and an addition into one fused multiply-add (which the
// processor-specific paths could otherwise use).
#pragma GCC optimize("fp-contract=off")
