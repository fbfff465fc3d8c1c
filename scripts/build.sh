#!/usr/bin/env bash
# Builds both programs, build/VARDELM2.EXE and build/vardelm, installing first
# the Debian packages that building needs (scripts/install-deps.sh build), and
# links VARDELM2.EXE into examples/, where the answer "Y" to its closing
# question looks for VARDELM2.EXE to start again. Run by a user who is not
# root while packages are missing, it names them and builds what it can:
# VARDELM2.EXE needs only the compiler, CMake and make, vardelm also CLI11.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build || true
missing=" $(bash scripts/install-deps.sh --missing build) "
for tool in g++ cmake make; do
  case "$missing" in
    *" $tool "*) echo "build.sh: cannot build without $tool" >&2; exit 1 ;;
  esac
done
companion=ON
targets=(VARDELM2 vardelm)
case "$missing" in
  *" libcli11-dev "*)
    companion=OFF
    targets=(VARDELM2)
    echo "build.sh: building VARDELM2.EXE alone; vardelm needs the packages named above" >&2
    ;;
esac
# The manual page of vardelm, when help2man is there to make it.
if [ "$companion" = ON ] && command -v help2man >/dev/null; then
  targets+=(vardelm_man)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARDELM_COMPANION="$companion" -DVARDELM_TESTS=AUTO >/dev/null
cmake --build build -j"$(nproc)" --target "${targets[@]}"
ln -sfn ../build/VARDELM2.EXE examples/VARDELM2.EXE
