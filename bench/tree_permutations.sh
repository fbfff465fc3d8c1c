#!/usr/bin/env bash
# Times permutation tests summed from a tree by node (`vardelm analyse --tree
# --limits --permutations`), in one run on this machine:
#   - trees of 2,000 tips, ultrametric and not, 100 simulations x 99
#     permutations x 20 classes: by node from --tree, and from the tree's
#     distance matrix (--dist, the partner lists of the pairs), both on every
#     core, time and peak memory, and whether their p-values are the same;
#   - trees of 20,000 tips, ultrametric and not, likewise by node (the
#     ultrametric one also on 1 thread), beside what the matrix would need:
#     the pairs' distances and their partner lists, 16 bytes a pair, and the
#     bound of its permutation sums, pairs x simulations x permutations at
#     MADDS multiply-adds a cycle and GHZ gigahertz on each core;
#   - one simulation, as of a real trait, on a tree of 2,000 tips by node,
#     9,999 permutations x 10 classes, whose permutations are shared out
#     over the threads: 1 thread and all, the whole runs and the permutation
#     tests in them (each run less the run without them).
# Runs of the kinds of a case alternate and the medians count, so a busy
# moment of the shared machine weighs on all of them alike.
#
# usage: bench/tree_permutations.sh
#   BUILD    build folder (default: build)
#   REPEAT   runs of each kind (default: 3)
#   MADDS, GHZ   multiply-adds a cycle and clock of one core (default: 8, 3.2)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
repeat=${REPEAT:-3}
madds=${MADDS:-8} ghz=${GHZ:-3.2}
cores=$(nproc)
simulations=100 permutations=99 classes=20

cmake --build "$build" -j2 --target vardelm >/dev/null
vardelm=$(realpath "$build/vardelm")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source bench/common.sh
ratio() { echo "$1 / $2" | bc -l; }
# The cells of p_permutation that differ between two tables.
differentP() { paste -d'\n' <(cut -d, -f12 "$1") <(cut -d, -f12 "$2") | awk 'NR % 2 { a = $0; next } a != $0 { n++ } END { print n + 0 }'; }
# Prepares a case: tree, data and limits in FOLDER.
prepare() {  # TIPS KIND FOLDER
  mkdir -p "$3"
  python3 bench/random_tree.py "$1" 11 $([[ $2 == ultrametric ]] && echo ultrametric) >"$3/tree.nwk"
  "$vardelm" simulate --tree "$3/tree.nwk" --model bm --simulations "$simulations" --seed 1 --out "$3/data.csv"
  limitsFor "$3/tree.nwk" "$classes" >"$3/limits"
}

echo "== $simulations simulations x $permutations permutations x $classes classes"
for kind in ultrametric other; do
  folder=$work/small-$kind
  prepare 2000 "$kind" "$folder"
  "$vardelm" distances "$folder/tree.nwk" --names-out "$folder/names.txt" --out "$folder/dist.txt"
  test=(--data "$folder/data.csv" --limits "$(cat "$folder/limits")" --permutations "$permutations" --seed 1)
  node=() nodeMemory=() matrix=() matrixMemory=()
  for ((r = 0; r < repeat; ++r)); do
    read -r s kb < <(measure "$vardelm" analyse --tree "$folder/tree.nwk" "${test[@]}" --csv "$folder/node.csv")
    node+=("$s") nodeMemory+=("$kb")
    read -r s kb < <(measure "$vardelm" analyse --dist "$folder/dist.txt" --names "$folder/names.txt" "${test[@]}" \
      --csv "$folder/matrix.csv")
    matrix+=("$s") matrixMemory+=("$kb")
  done
  node=$(median "${node[@]}") matrix=$(median "${matrix[@]}")
  printf '2,000 tips, %-11s by node %6.2f s %5.0f MB; from the matrix %6.2f s %5.0f MB (%.1f x the time by node); p-values that differ: %s of %d\n' \
    "$kind" "$node" "$(echo "$(median "${nodeMemory[@]}") / 1000" | bc -l)" "$matrix" \
    "$(echo "$(median "${matrixMemory[@]}") / 1000" | bc -l)" "$(ratio "$matrix" "$node")" \
    "$(differentP "$folder/node.csv" "$folder/matrix.csv")" $((simulations * classes))
  rm -rf "$folder"
done

tips=20000
pairs=$((tips * (tips - 1) / 2))
for kind in ultrametric other; do
  folder=$work/large-$kind
  prepare "$tips" "$kind" "$folder"
  study=(analyse --tree "$folder/tree.nwk" --data "$folder/data.csv" --limits "$(cat "$folder/limits")"
         --permutations "$permutations" --seed 1 --csv "$folder/out.csv")
  all=() memory=() one=() plain=()
  for ((r = 0; r < repeat; ++r)); do
    read -r s kb < <(measure "$vardelm" "${study[@]}")
    all+=("$s") memory+=("$kb")
    plain+=("$(measure "$vardelm" "${study[@]:0:7}" --csv "$folder/plain.csv" | cut -d' ' -f1)")
    [[ $kind == ultrametric ]] && one+=("$(measure "$vardelm" "${study[@]}" --threads 1 | cut -d' ' -f1)")
  done
  all=$(median "${all[@]}")
  printf '%d tips, %-11s by node %6.2f s on %2d threads %5.0f MB peak (without permutations %.2f s)' \
    "$tips" "$kind" "$all" "$cores" "$(echo "$(median "${memory[@]}") / 1000" | bc -l)" "$(median "${plain[@]}")"
  if [[ $kind == ultrametric ]]; then
    printf '; 1 thread %.2f s, %.1f x' "$(median "${one[@]}")" "$(ratio "$(median "${one[@]}")" "$all")"
  fi
  printf '\n'
  rm -rf "$folder"
done
bound=$(echo "$pairs * $simulations * $permutations / ($madds * $ghz * 10^9)" | bc -l)
printf 'the matrix at %d tips: %d pairs, %.1f GB of distances and partner lists; its permutation sums at the bound %.1f s on 1 core, %.1f s on %d\n' \
  "$tips" "$pairs" "$(echo "16 * $pairs / 10^9" | bc -l)" "$bound" "$(echo "$bound / $cores" | bc -l)" "$cores"

folder=$work/single
prepare 2000 ultrametric "$folder"
"$vardelm" simulate --tree "$folder/tree.nwk" --model bm --simulations 1 --seed 2 --out "$folder/data.csv"
limitsFor "$folder/tree.nwk" 10 >"$folder/limits"
trait=(analyse --tree "$folder/tree.nwk" --data "$folder/data.csv" --limits "$(cat "$folder/limits")" --seed 1)
one=() all=() plainOne=() plainAll=()
for ((r = 0; r < repeat; ++r)); do
  one+=("$(measure "$vardelm" "${trait[@]}" --permutations 9999 --threads 1 --csv "$folder/one.csv" | cut -d' ' -f1)")
  all+=("$(measure "$vardelm" "${trait[@]}" --permutations 9999 --threads "$cores" --csv "$folder/all.csv" | cut -d' ' -f1)")
  plainOne+=("$(measure "$vardelm" "${trait[@]}" --threads 1 --csv "$folder/plain.csv" | cut -d' ' -f1)")
  plainAll+=("$(measure "$vardelm" "${trait[@]}" --threads "$cores" --csv "$folder/plain.csv" | cut -d' ' -f1)")
done
one=$(median "${one[@]}") all=$(median "${all[@]}")
testsOne=$(echo "$one - $(median "${plainOne[@]}")" | bc -l) testsAll=$(echo "$all - $(median "${plainAll[@]}")" | bc -l)
printf 'one simulation on 2,000 tips by node x 9999 permutations x 10 classes: 1 thread %.3f s, %d threads %.3f s (%.1f x);' \
  "$one" "$cores" "$all" "$(ratio "$one" "$all")"
printf ' the permutation tests alone %.3f s and %.3f s (%.1f x); CSVs %s\n' "$testsOne" "$testsAll" \
  "$(ratio "$testsOne" "$testsAll")" "$(cmp -s "$folder/one.csv" "$folder/all.csv" && echo alike || echo DIFFERENT)"
