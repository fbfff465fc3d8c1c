#!/usr/bin/env bash
# Builds the program as build/VARDELM2.EXE and links it into examples/, where
# the answer "Y" to its closing question looks for VARDELM2.EXE to start again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target VARDELM2
ln -sfn ../build/VARDELM2.EXE examples/VARDELM2.EXE
