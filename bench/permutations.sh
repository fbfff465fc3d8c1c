#!/usr/bin/env bash
# Times permutation tests of a whole study: `vardelm analyse` with 999
# permutations of 1,000 simulations of 200 species in 10 classes, on one core,
# on two and on all cores, beside the same run without permutations; and R's
# spdep::moran.mc (one variable and one class per call), timed on a sample of
# calls and scaled to the study. Runs alternate and the medians count, so a
# busy moment of the shared machine weighs on all of them alike. The times are
# set against the bound of the permutations' sums, pairs x simulations x
# permutations at MADDS double multiply-adds a cycle and GHZ: the whole run,
# the permutation tests in it (the run less the run without them) and, from
# bench/permsums.cpp, the sums in each build of the kernel and the drawing of
# the permutations on their own. Then one simulation, as of a real trait:
# 9,999 permutations of 200 species in 10 classes, whose permutations are
# shared out over the threads, on 1 thread and on all, the whole runs and
# the permutation tests in them (each run less the run without them), and
# the test alone in the process (bench/sharedtest.cpp), whose hundredths of a
# second the start of the program does not blur.
#
# usage: bench/permutations.sh
#   BUILD    build folder (default: build)
#   REPEAT   runs of each kind (default: 3)
#   SAMPLE   simulations timed in R (default: 5; each one call per class)
#   MADDS    double multiply-adds a cycle of one core (default: 8)
#   GHZ      clock in GHz (default: 3.2)
#   SHORT    runs of each kind of the one simulation (default: 11; each some hundredths of a second)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
repeat=${REPEAT:-3}
sample=${SAMPLE:-5}
madds=${MADDS:-8}
ghz=${GHZ:-3.2}
short=${SHORT:-11}
species=200 simulations=1000 classes=10 permutations=999

cmake --build "$build" -j2 --target vardelm permsums sharedtest >/dev/null
vardelm=$(realpath "$build/vardelm")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
Rscript bench/permutations.R make "$work" "$species" "$simulations"

source bench/common.sh
seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
study=(analyse --tree "$work/tree.nwk" --data "$work/data.csv" --equal-pairs "$classes" --csv "$work/out.csv")

one=() two=() all=() plain=()
for ((r = 0; r < repeat; ++r)); do
  one+=("$(seconds taskset -c 0 "$vardelm" "${study[@]}" --permutations "$permutations" --seed 1 --threads 1)")
  two+=("$(seconds taskset -c 0-1 "$vardelm" "${study[@]}" --permutations "$permutations" --seed 1 --threads 2)")
  all+=("$(seconds "$vardelm" "${study[@]}" --permutations "$permutations" --seed 1)")
  plain+=("$(seconds taskset -c 0 "$vardelm" "${study[@]}" --threads 1)")
done
one=$(median "${one[@]}") two=$(median "${two[@]}") all=$(median "${all[@]}") plain=$(median "${plain[@]}")

# The classes vardelm used, for R: the limits of simulation 1's rows.
limits=$(awk -F, 'NR > 1 && $1 == 1 { if (!n++) printf "%s", $3; printf ",%s", $4 } END { print "" }' "$work/out.csv")
read -r perCall calls < <(Rscript bench/permutations.R peer "$work" "$limits" "$permutations" "$sample")
peer=$(echo "$perCall * $simulations * $classes" | bc -l)

# The pairs in the classes, from simulation 1's rows, and the bound of their sums.
pairs=$(awk -F, 'NR > 1 && $1 == 1 { n += $5 } END { print n }' "$work/out.csv")
bound=$(echo "$pairs * $simulations * $permutations / ($madds * $ghz * 10^9)" | bc -l)
tests=$(echo "$one - $plain" | bc -l)
kernel=$(taskset -c 0 "$build/bench/permsums" "$species" "$simulations" "$permutations" "$classes" "$madds" "$ghz" "$repeat")

cores=$(nproc)
printf 'study: %d simulations x %d permutations x %d classes, %d species\n' "$simulations" "$permutations" "$classes" "$species"
printf 'bound of the sums: %d pairs x %d simulations x %d permutations at %s multiply-adds a cycle, %s GHz: %.3f s\n' \
  "$pairs" "$simulations" "$permutations" "$madds" "$ghz" "$bound"
printf 'vardelm, 1 core:         %8.2f s   (%.2f x the bound)\n' "$one" "$(echo "$one / $bound" | bc -l)"
printf '  of which the permutation tests (less the run without them): %.2f s (%.2f x the bound)\n' \
  "$tests" "$(echo "$tests / $bound" | bc -l)"
printf 'vardelm, 2 cores:         %8.2f s   (%.2f x the 1-core speed)\n' "$two" "$(echo "$one / $two" | bc -l)"
printf 'vardelm, all %2d cores:   %8.2f s   (%.2f x the 1-core speed)\n' "$cores" "$all" "$(echo "$one / $all" | bc -l)"
printf 'vardelm without permutations, 1 core: %.2f s\n' "$plain"
printf 'the permutation tests alone (bench/permsums), 1 core:\n%s\n' "$(sed 1,2d <<<"$kernel")"
printf 'R spdep::moran.mc:       %8.0f s   estimated from %d timed calls of %.4f s each; %.0f x the 1-core time\n' \
  "$peer" "$calls" "$perCall" "$(echo "$peer / $one" | bc -l)"

# One simulation: the runs take some hundredths of a second, so more of them
# and the shell's clock to the microsecond (measure in bench/common.sh).
single=$work/single
mkdir -p "$single"
Rscript bench/permutations.R make "$single" "$species" 1
trait=(analyse --tree "$single/tree.nwk" --data "$single/data.csv" --equal-pairs "$classes" --seed 1)
one=() all=() plainOne=() plainAll=()
for ((r = 0; r < short; ++r)); do
  one+=("$(measure "$vardelm" "${trait[@]}" --permutations 9999 --threads 1 --csv "$single/one.csv" | cut -d' ' -f1)")
  all+=("$(measure "$vardelm" "${trait[@]}" --permutations 9999 --threads "$cores" --csv "$single/all.csv" | cut -d' ' -f1)")
  plainOne+=("$(measure "$vardelm" "${trait[@]}" --threads 1 --csv "$single/plain.csv" | cut -d' ' -f1)")
  plainAll+=("$(measure "$vardelm" "${trait[@]}" --threads "$cores" --csv "$single/plain.csv" | cut -d' ' -f1)")
done
one=$(median "${one[@]}") all=$(median "${all[@]}")
testsOne=$(echo "$one - $(median "${plainOne[@]}")" | bc -l) testsAll=$(echo "$all - $(median "${plainAll[@]}")" | bc -l)
printf 'one simulation x 9999 permutations x %d classes, %d species: 1 thread %.4f s, %d threads %.4f s (%.1f x);' \
  "$classes" "$species" "$one" "$cores" "$all" "$(echo "$one / $all" | bc -l)"
printf ' the permutation tests alone %.4f s and %.4f s (%.1f x); CSVs %s\n' "$testsOne" "$testsAll" \
  "$(echo "$testsOne / $testsAll" | bc -l)" "$(cmp -s "$single/one.csv" "$single/all.csv" && echo alike || echo DIFFERENT)"
"$build/bench/sharedtest" "$species" 9999 "$classes" "$cores" "$short"
