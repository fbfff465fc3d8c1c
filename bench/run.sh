#!/usr/bin/env bash
# Times the program on three generated cases beside the file work a run cannot
# avoid (bench/floor.cpp), beside the program's own number reader reading the
# same bytes (bench/parseonly.cpp), and beside the same statistics computed in
# R with matrix products (bench/peer.R). The runs of one case alternate
# (program, floor, parse-only, for each set of cores in turn) and the medians
# count, so that a busy moment of the machine weighs on all of them alike.
#
# usage: bench/run.sh [PROGRAM]
#   PROGRAM    the program to time (default: build/VARDELM2.EXE)
#   BUILD      build folder for the helpers runcase, floor and parseonly
#              (default: build)
#   REPEAT     runs of each kind per case (default: 11)
#   CORES      sets of cores to run on, as taskset lists, "all" for no pinning
#              (default: "all 0-1")
#   PEER       0 to leave out the R peer (default: 1; installs r-base-core
#              when Rscript is missing and the script runs as root)
#   REFERENCE  another build of the program: its output files and transcript
#              must be byte for byte those of PROGRAM (slow for the largest
#              case when it is a straightforward build)
#
# Cases: largest NSIM = N = NDC = 127 (the most the tables allow); typical
# N = 40, NSIM = 300, NDC = 8 and N = 100, NSIM = 50, NDC = 20. The trees are
# not ultrametric, so nearly all distances differ and every class holds pairs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
program=$(realpath "${1:-$build/VARDELM2.EXE}")
repeat=${REPEAT:-11}
read -r -a coreSets <<<"${CORES:-all 0-1}"
peer=${PEER:-1}

log=$(mktemp)
if ! { [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo; } >"$log" 2>&1 ||
   ! cmake --build "$build" -j2 --target VARDELM2 runcase floor parseonly >>"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
runcase=$(realpath "$build/bench/runcase")
floor=$(realpath "$build/bench/floor")
parseonly=$(realpath "$build/bench/parseonly")

if [ "$peer" = 1 ] && ! command -v Rscript >/dev/null; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q r-base-core >/dev/null 2>&1 || { apt-get update -q >/dev/null && apt-get install -y -q r-base-core >/dev/null; }
  else
    echo "Rscript is missing: install r-base-core as root, or set PEER=0" >&2
    exit 1
  fi
fi

# Full names are limited to 129 characters and every level to 8 + 3: a short
# folder with short names.
work=$(mktemp -d /tmp/vbXXXXXX)
trap 'rm -rf "$work"' EXIT

source bench/common.sh
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
pinned() { if [ "$1" = all ]; then shift; "$@"; else local cores=$1; shift; taskset -c "$cores" "$@"; fi; }

# One run of the program in a case's folder: "<seconds> <kilobytes>".
runProgram() {
  local folder=$1 cores=$2 wall rss status
  rm -f "$folder/stat.txt" "$folder/corr.txt"
  read -r wall rss status < <(pinned "$cores" "$runcase" "$folder" answers.txt out.txt "$program")
  if [ "$status" != 0 ]; then
    echo "$(basename "$folder"): the program ended with status $status" >&2
    tail -c 300 "$folder/out.txt" >&2
    exit 1
  fi
  echo "$wall $rss"
}

# One run of a helper in a case's folder: its seconds.
runHelper() {
  local folder=$1 cores=$2 wall status
  shift 2
  read -r wall _ status < <(pinned "$cores" "$runcase" "$folder" /dev/null helper.txt "$@" 2>/dev/null)
  [ "$status" = 0 ] || { echo "$(basename "$folder"): $1 ended with status $status" >&2; exit 1; }
  echo "$wall"
}

cases=("large 127 127 127" "typ40 300 40 8" "typ100 50 100 20")

printf '%-7s %5s %4s %4s %6s %9s %8s %9s %6s %9s %6s %8s %7s\n' case NSIM N NDC cores "wall s" "peak KB" \
  "floor s" ratio "parse s" ratio "R s" speedup
for entry in "${cases[@]}"; do
  read -r name nsim n ndc <<<"$entry"
  folder="$work/$name"
  mkdir -p "$folder"
  python3 bench/generate.py "$folder" "$nsim" "$n" "$ndc"

  # A first run gives the result files: the floor appends their bytes, the
  # peer checks its values against them, the reference compares with them.
  runProgram "$folder" all >/dev/null
  lines=$(wc -l <"$folder/stat.txt")
  if [ "$lines" != $((nsim * ndc)) ]; then
    echo "$name: $lines lines in the statistics file, expected $((nsim * ndc))" >&2
    exit 1
  fi
  cp "$folder/stat.txt" "$folder/stat.ref"
  cp "$folder/corr.txt" "$folder/corr.ref"
  cp "$folder/out.txt" "$folder/out.ref"

  if [ -n "${REFERENCE:-}" ]; then
    mkdir -p "$folder/ref"
    cp "$folder"/{data.txt,dist.txt,answers.txt} "$folder/ref/"
    read -r _ _ status < <("$runcase" "$folder/ref" answers.txt out.txt "$(realpath "$REFERENCE")")
    for file in stat corr out; do
      cmp -s "$folder/$file.ref" "$folder/ref/$file.txt" || { echo "$name: $file.txt differs from the reference" >&2; exit 1; }
    done
    echo "$name: both result files and the transcript identical to the reference (status $status)"
  fi

  peerSeconds=""
  if [ "$peer" = 1 ]; then
    read -r peerSeconds difference < <(Rscript bench/peer.R "$folder" "$nsim" "$n" "$ndc" "$repeat")
    if awk -v d="$difference" 'BEGIN {exit !(d > 0.0015)}'; then
      echo "$name: the R peer differs from the result files by $difference" >&2
      exit 1
    fi
  fi

  declare -A walls=() floors=() parses=() peaks=()
  for ((k = 0; k < repeat; k++)); do
    for cores in "${coreSets[@]}"; do
      read -r wall rss < <(runProgram "$folder" "$cores")
      walls[$cores]+="$wall "
      [ "$rss" -gt "${peaks[$cores]:-0}" ] && peaks[$cores]=$rss
      rm -f "$folder/s.out" "$folder/c.out"
      floors[$cores]+="$(runHelper "$folder" "$cores" "$floor" "$nsim" "$ndc" data.txt dist.txt stat.ref corr.ref s.out c.out) "
      parses[$cores]+="$(runHelper "$folder" "$cores" "$parseonly" "$nsim" "$n") "
    done
  done
  for file in stat corr out; do
    cmp -s "$folder/$file.txt" "$folder/$file.ref" || { echo "$name: $file.txt differs from one run to the next" >&2; exit 1; }
  done

  for cores in "${coreSets[@]}"; do
    # shellcheck disable=SC2086
    wall=$(median ${walls[$cores]})
    # shellcheck disable=SC2086
    floorWall=$(median ${floors[$cores]})
    # shellcheck disable=SC2086
    parseWall=$(median ${parses[$cores]})
    speedup=-
    [ -n "$peerSeconds" ] && speedup=$(ratio "$peerSeconds" "$wall")
    printf '%-7s %5s %4s %4s %6s %9s %8s %9s %6s %9s %6s %8s %7s\n' "$name" "$nsim" "$n" "$ndc" "$cores" "$wall" \
      "${peaks[$cores]}" "$floorWall" "$(ratio "$wall" "$floorWall")" "$parseWall" "$(ratio "$wall" "$parseWall")" \
      "${peerSeconds:--}" "$speedup"
  done
  unset walls floors parses peaks
done
