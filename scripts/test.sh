#!/usr/bin/env bash
# Builds everything and runs every test, printing the output of failing ones;
# then the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/sanitize.sh) and every fuzz target for a bounded time
# (scripts/fuzz.sh): a minute each in CI, 10 seconds each otherwise
# (FUZZ_SECONDS overrides it). Between them, scripts/r-check.sh checks the R
# package. It first installs the Debian packages the
# tests need (scripts/install-deps.sh test and fuzz), the reference programs
# they compare with included; run by a user who is not root, it names those
# that are missing and goes as far as it can without them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test fuzz || echo "test.sh: going on without the missing packages" >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARDELM_WERROR=ON -DVARDELM_COMPANION=ON -DVARDELM_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/r-check.sh

bash scripts/sanitize.sh
if [ "${CI:-}" = true ]; then default_seconds=60; else default_seconds=10; fi
bash scripts/fuzz.sh "${FUZZ_SECONDS:-$default_seconds}"
