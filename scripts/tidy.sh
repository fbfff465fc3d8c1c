#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over every source under src/,
# with the compile commands of a build configured in build-tidy. Ends with a
# failing status when any check reports. Arguments: files to check instead
# of all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh tidy
cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARDELM_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
if [ "$#" -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(find src -name '*.cpp' | sort)
fi
# clang 14 lacks the builtin behind <source_location>: the fuzz build's stand-in.
shim="$PWD/tests/fuzz/SourceLocationShim.h"
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build-tidy --quiet --extra-arg=-include --extra-arg="$shim"
