#!/usr/bin/env bash
# Times `vardelm simulate` on a large tree: Brownian motion on a random
# binary tree of 1,000,000 tips, 100 simulations (about 1.9 GB of CSV), on
# 15 threads. Beside it, in the same runs: the tree read alone (no
# simulation), the same simulations written to /dev/null (no file system),
# and a copy of the output file by read and write (dd), the floor any writer
# of that much text meets. Runs alternate and the medians count, so a busy moment of the
# shared machine weighs on all of them alike.
#
# usage: bench/simulate.sh
#   BUILD    build folder (default: build)
#   REPEAT   runs of each kind (default: 3)
#   TIPS, SIMULATIONS, THREADS   the size (default: 1000000, 100, 15)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
repeat=${REPEAT:-3}
tips=${TIPS:-1000000} simulations=${SIMULATIONS:-100} threads=${THREADS:-15}

cmake --build "$build" -j2 --target vardelm >/dev/null
vardelm=$(realpath "$build/vardelm")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/random_tree.py "$tips" 1 >"$work/tree.nwk"

source bench/common.sh
seconds() { local start end; start=$(date +%s.%N); "$@"; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
run=("$vardelm" simulate --tree "$work/tree.nwk" --model bm --seed 1 --threads "$threads")

file=() null=() read=() copy=()
for ((r = 0; r < repeat; ++r)); do
  read+=("$(seconds "${run[@]}" --simulations 0 --out "$work/empty.csv")")
  rm -f "$work/traits.csv"
  file+=("$(seconds "${run[@]}" --simulations "$simulations" --out "$work/traits.csv")")
  null+=("$(seconds sh -c '"$@" --simulations '"$simulations"' --out - >/dev/null' sh "${run[@]}")")
  copy+=("$(seconds dd if="$work/traits.csv" of="$work/copy.csv" bs=16M status=none)")
  rm -f "$work/copy.csv"
done
file=$(median "${file[@]}") null=$(median "${null[@]}") read=$(median "${read[@]}") copy=$(median "${copy[@]}")
bytes=$(stat -c %s "$work/traits.csv")

printf '%d tips x %d simulations on %d threads, %.2f GB of CSV (medians of %d runs)\n' \
  "$tips" "$simulations" "$threads" "$(echo "$bytes / 1000000000" | bc -l)" "$repeat"
printf '  simulate to a file       %6.2f s\n' "$file"
printf '  simulate to /dev/null    %6.2f s   (%.2f of the run to a file)\n' "$null" "$(echo "$null / $file" | bc -l)"
printf '  the tree read alone      %6.2f s   (%.2f of the run to a file)\n' "$read" "$(echo "$read / $file" | bc -l)"
printf '  a copy of the output     %6.2f s   (the run to a file takes %.2f times as long)\n' "$copy" \
  "$(echo "$file / $copy" | bc -l)"
