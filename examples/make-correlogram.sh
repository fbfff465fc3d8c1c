#!/usr/bin/env bash
# Runs the example study with vardelm and draws its correlogram:
# correlogram.svg, and correlogram.png as headless Chromium shows it.
#   BUILD  build folder (default: build)
set -euo pipefail
cd "$(dirname "$0")"
vardelm=$(realpath "../${BUILD:-build}/vardelm")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vardelm" classes --dist dist.txt --species 30 --limits 0,0.4,0.8,1.2,1.6,1.99,2.01
"$vardelm" analyse --data data.txt --dist dist.txt --species 30 --simulations 100 \
  --limits 0,0.4,0.8,1.2,1.6,1.99,2.01 --csv "$work/study.csv"
"$vardelm" summary "$work/study.csv" --plot --svg correlogram.svg
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --hide-scrollbars "${sandbox[@]}" --user-data-dir="$work/profile" \
  --screenshot="$PWD/correlogram.png" --window-size=760,480 "file://$PWD/correlogram.svg" 2>/dev/null
