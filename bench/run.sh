#!/usr/bin/env bash
# Times the program on three generated cases against the time the program's
# own number reader takes to read the same bytes (the parse-only baseline).
#
# usage: bench/run.sh [PROGRAM]
#   PROGRAM    the program to time (default: build/VARDELM2.EXE)
#   BUILD      build folder for the helpers runcase and parseonly (default: build)
#   REPEAT     runs per case; the best wall time counts (default: 5)
#   REFERENCE  another build of the program: its output files and transcript
#              must be byte for byte those of PROGRAM (slow for the largest
#              case when it is a straightforward build)
#
# Cases: largest NSIM = N = NDC = 127 (the most the tables allow); typical
# N = 40, NSIM = 300, NDC = 8 and N = 100, NSIM = 50, NDC = 20. The trees are
# not ultrametric, so nearly all distances differ and every class holds pairs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD:-build}
program=$(realpath "${1:-$build/VARDELM2.EXE}")
repeat=${REPEAT:-5}

log=$(mktemp)
if ! { [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo; } >"$log" 2>&1 ||
   ! cmake --build "$build" -j"$(nproc)" --target vardelm runcase parseonly >>"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
runcase=$(realpath "$build/bench/runcase")
parseonly=$(realpath "$build/bench/parseonly")

# Full names are limited to 129 characters and every level to 8 + 3: a short
# folder with short names.
work=$(mktemp -d /tmp/vbXXXXXX)
trap 'rm -rf "$work"' EXIT

cases=("large 127 127 127" "typ40 300 40 8" "typ100 50 100 20")

printf '%-7s %5s %4s %4s %9s %9s %9s %10s %6s\n' case NSIM N NDC "wall s" "peak KB" "parse s" "parse MB/s" ratio
for entry in "${cases[@]}"; do
  read -r name nsim n ndc <<<"$entry"
  folder="$work/$name"
  mkdir -p "$folder"
  python3 bench/generate.py "$folder" "$nsim" "$n" "$ndc"

  best=""; peak=0
  for ((k = 0; k < repeat; k++)); do
    rm -f "$folder/stat.txt" "$folder/corr.txt"
    read -r wall rss status < <("$runcase" "$folder" answers.txt out.txt "$program")
    if [ "$status" != 0 ]; then
      echo "$name: the program ended with status $status" >&2
      tail -c 300 "$folder/out.txt" >&2
      exit 1
    fi
    best=$(python3 -c "print(min(float('$wall'), float('${best:-$wall}')))")
    [ "$rss" -gt "$peak" ] && peak=$rss
  done
  lines=$(wc -l <"$folder/stat.txt")
  if [ "$lines" != $((nsim * ndc)) ]; then
    echo "$name: $lines lines in the statistics file, expected $((nsim * ndc))" >&2
    exit 1
  fi

  parseBest=""
  for ((k = 0; k < repeat; k++)); do
    read -r wall _ status < <("$runcase" "$folder" /dev/null parse.txt "$parseonly" "$nsim" "$n" 2>/dev/null)
    [ "$status" = 0 ] || { echo "$name: the baseline ended with status $status" >&2; exit 1; }
    parseBest=$(python3 -c "print(min(float('$wall'), float('${parseBest:-$wall}')))")
  done
  bytes=$(( $(stat -c %s "$folder/data.txt") + nsim * $(stat -c %s "$folder/dist.txt") ))
  rate=$(python3 -c "print(f'{$bytes / 1e6 / float(\"$parseBest\"):.0f}')")

  ratio=$(python3 -c "print(f'{float(\"$best\") / float(\"$parseBest\"):.2f}')")
  printf '%-7s %5s %4s %4s %9s %9s %9s %10s %6s\n' "$name" "$nsim" "$n" "$ndc" "$best" "$peak" "$parseBest" "$rate" "$ratio"

  if [ -n "${REFERENCE:-}" ]; then
    mkdir -p "$folder/ref"
    cp "$folder"/{data.txt,dist.txt,answers.txt} "$folder/ref/"
    read -r _ _ status < <("$runcase" "$folder/ref" answers.txt out.txt "$(realpath "$REFERENCE")")
    for file in stat.txt corr.txt out.txt; do
      cmp -s "$folder/$file" "$folder/ref/$file" || { echo "$name: $file differs from the reference" >&2; exit 1; }
    done
    echo "$name: output identical to the reference (status $status)"
  fi
done
