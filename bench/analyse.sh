#!/usr/bin/env bash
# Times `vardelm analyse` on a study of 2,000 species and 1,000 simulations
# in 20 classes, on 1 core, 2 cores and every core. Runs of the three kinds
# alternate and the medians count, so a busy moment of the shared machine
# weighs on all of them alike; the figures that matter are the ratios.
#
# usage: bench/analyse.sh
#   BUILD    build folder (default: build)
#   REPEAT   runs of each kind (default: 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
repeat=${REPEAT:-3}
species=2000 simulations=1000 classes=20

cmake --build "$build" -j2 --target vardelm >/dev/null
vardelm=$(realpath "$build/vardelm")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" "$species" "$simulations" <<'PY'
import random, sys
work, n, nsim = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rnd = random.Random(2026)
d = [[0.0] * n for _ in range(n)]
for a in range(n):
    for b in range(a + 1, n):
        d[a][b] = d[b][a] = round(rnd.uniform(0.01, 10), 4)
with open(f"{work}/dist.txt", "w", newline="") as f:
    for row in d:
        f.write(" ".join(f"{v:g}" for v in row) + "\r\n")
with open(f"{work}/data.txt", "w", newline="") as f:
    for _ in range(nsim):
        f.write(" ".join(f"{rnd.gauss(10, 2):.6f}" for _ in range(n)) + "\r\n")
PY

source bench/common.sh
seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
study=(analyse --data "$work/data.txt" --dist "$work/dist.txt" --species "$species" --simulations "$simulations"
       --equal-pairs "$classes" --csv "$work/out.csv")
# Reading the two files alone: a study with one simulation.
head -n 1 "$work/data.txt" > "$work/one.txt"
reading=(analyse --data "$work/one.txt" --dist "$work/dist.txt" --species "$species" --simulations 1
         --equal-pairs "$classes" --csv "$work/one.csv" --threads 1)

one=() two=() all=() read=()
for ((r = 0; r < repeat; ++r)); do
  one+=("$(seconds "$vardelm" "${study[@]}" --threads 1)")
  two+=("$(seconds "$vardelm" "${study[@]}" --threads 2)")
  all+=("$(seconds "$vardelm" "${study[@]}")")
  read+=("$(seconds "$vardelm" "${reading[@]}")")
done
one=$(median "${one[@]}") two=$(median "${two[@]}") all=$(median "${all[@]}") read=$(median "${read[@]}")
cores=$(nproc)
printf 'study: %d species, %d simulations, %d classes\n' "$species" "$simulations" "$classes"
printf 'reading the distance matrix and one simulation: %6.2f s\n' "$read"
printf 'vardelm analyse, 1 core:        %6.2f s\n' "$one"
printf 'vardelm analyse, 2 cores:       %6.2f s   (%.2f x the 1-core speed)\n' "$two" "$(echo "$one / $two" | bc -l)"
printf 'vardelm analyse, all %2d cores:  %6.2f s   (%.2f x the 1-core speed)\n' "$cores" "$all" "$(echo "$one / $all" | bc -l)"
