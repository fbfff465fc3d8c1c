#!/usr/bin/env bash
# Builds the program and the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (with float division by zero and float
# conversions out of range) in build-asan and runs every test there. Any
# memory error, leak or undefined behaviour ends the program or test that
# met it with a failing status and its report on standard error. Warnings
# are not errors here: with the sanitizers gcc warns of uninitialised values
# inside its own <regex>.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARDELM_SANITIZE=ON -DVARDELM_WERROR=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
