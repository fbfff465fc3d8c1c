#!/usr/bin/env bash
# Times `vardelm analyse` against the bounds of the hardware and a dense R
# peer, in one run on this machine:
#   - 2,000 species x 1,000 simulations x 20 classes on an ultrametric tree:
#     the class sums alone against their bound (bench/classsums.cpp); the
#     whole run from --dist on 1 thread and on every core; from --tree on
#     every core; R with matrix products (bench/dense_peer.R) with OpenBLAS
#     preloaded, on 1 thread and on every core;
#   - trees of 1,000 to 20,000 tips, ultrametric and not, 100 simulations x
#     20 classes from --tree on every core, and the largest on 1 thread:
#     time and peak resident memory;
#   - with BIG=1, trees of 1,000,000 tips, ultrametric and not, likewise,
#     and the reading of each tree on 1 thread and on every core
#     (bench/treeread.cpp).
# Runs of the kinds of a case alternate and the medians count, so a busy
# moment of the shared machine weighs on all of them alike; the ratios are
# the figures that matter. The bound of a case is pairs x simulations at
# MADDS multiply-adds a cycle and GHZ gigahertz on each core.
#
# OpenBLAS (libopenblas0) is installed for the peer when missing and
# preloaded into its R only; the reference BLAS stays the system's default.
#
# usage: bench/scale.sh
#   BUILD    build folder (default: build)
#   REPEAT   runs of each kind (default: 3)
#   MADDS, GHZ   multiply-adds a cycle and clock of one core (default: 8, 3.2)
#   BIG      1 to add the trees of a million tips; 2 to time the one that
#            is not ultrametric on 1 thread too
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
repeat=${REPEAT:-3}
madds=${MADDS:-8} ghz=${GHZ:-3.2}
cores=$(nproc)

openblas=/usr/lib/x86_64-linux-gnu/openblas-pthread/libblas.so.3
if [[ ! -e $openblas ]]; then
  apt-get install -y libopenblas0 >/dev/null
  # Installing it makes OpenBLAS the default BLAS; the reference one stays it.
  for lib in blas lapack; do
    reference=/usr/lib/x86_64-linux-gnu/$lib/lib$lib.so.3
    [[ -e $reference ]] && update-alternatives --set "lib$lib.so.3-x86_64-linux-gnu" "$reference" >/dev/null
  done
fi

cmake --build "$build" -j2 --target vardelm classsums treeread >/dev/null
vardelm=$(realpath "$build/vardelm")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source bench/common.sh
ratio() { echo "$1 / $2" | bc -l; }

# --- 2,000 species x 1,000 simulations x 20 classes
n=2000 nsim=1000 classes=20
dense=$work/dense
mkdir -p "$dense"
python3 bench/random_tree.py "$n" 7 ultrametric >"$dense/tree.nwk"
"$vardelm" distances "$dense/tree.nwk" --out "$dense/dist.txt"
"$vardelm" simulate --tree "$dense/tree.nwk" --model bm --simulations "$nsim" --seed 1 --classic --out "$dense/data.txt"
"$vardelm" simulate --tree "$dense/tree.nwk" --model bm --simulations "$nsim" --seed 1 --out "$dense/data.csv"
limits=$(limitsFor "$dense/tree.nwk" "$classes")
fromDist=(analyse --dist "$dense/dist.txt" --species "$n" --simulations "$nsim" --data "$dense/data.txt"
          --limits "$limits" --csv "$dense/out.csv")
fromTree=(analyse --tree "$dense/tree.nwk" --data "$dense/data.csv" --limits "$limits" --csv "$dense/tree.csv")
dist1=() distAll=() treeAll=() peer1=() peerAll=()
for ((r = 0; r < repeat; ++r)); do
  dist1+=("$(measure "$vardelm" "${fromDist[@]}" --threads 1 | cut -d' ' -f1)")
  distAll+=("$(measure "$vardelm" "${fromDist[@]}" | cut -d' ' -f1)")
  # The run from the tree is short, and runs more often to a median.
  for ((t = 0; t < 5; ++t)); do treeAll+=("$(measure "$vardelm" "${fromTree[@]}" | cut -d' ' -f1)"); done
  read -r seconds difference < <(OPENBLAS_NUM_THREADS=1 LD_PRELOAD=$openblas \
    Rscript bench/dense_peer.R "$dense" "$nsim" "$n" "$limits" 1)
  peer1+=("$seconds")
  read -r seconds difference < <(OPENBLAS_NUM_THREADS=$cores LD_PRELOAD=$openblas \
    Rscript bench/dense_peer.R "$dense" "$nsim" "$n" "$limits" 1)
  peerAll+=("$seconds")
done
dist1=$(median "${dist1[@]}") distAll=$(median "${distAll[@]}") treeAll=$(median "${treeAll[@]}")
peer1=$(median "${peer1[@]}") peerAll=$(median "${peerAll[@]}")
echo "== $n species x $nsim simulations x $classes classes, an ultrametric tree"
"$build/bench/classsums" "$n" "$nsim" "$classes" "$madds" "$ghz" "$repeat"
printf 'whole run from --dist, 1 thread:    %7.3f s\n' "$dist1"
printf 'whole run from --dist, %2d threads:  %7.3f s   (%.1f x the 1-thread speed)\n' "$cores" "$distAll" "$(ratio "$dist1" "$distAll")"
printf 'whole run from --tree, %2d threads:  %7.3f s\n' "$cores" "$treeAll"
printf 'R with OpenBLAS, 1 thread:          %7.3f s   (--dist on 1 thread is %.1f x faster)\n' "$peer1" "$(ratio "$peer1" "$dist1")"
printf 'R with OpenBLAS, %2d threads:        %7.3f s   (--dist %.1f x, --tree %.1f x faster on %d threads)\n' \
  "$cores" "$peerAll" "$(ratio "$peerAll" "$distAll")" "$(ratio "$peerAll" "$treeAll")" "$cores"
printf 'largest difference of I between R and vardelm: %s\n' "$difference"

# --- trees: time and peak memory of analyse --tree
series() {  # TIPS KIND(ultrametric|other) REPEAT
  local tips=$1 kind=$2 runs=$3 folder=$work/tree-$1-$2
  mkdir -p "$folder"
  python3 bench/random_tree.py "$tips" 11 $([[ $kind == ultrametric ]] && echo ultrametric) >"$folder/tree.nwk"
  "$vardelm" simulate --tree "$folder/tree.nwk" --model bm --simulations 100 --seed 1 --out "$folder/data.csv"
  local study=(analyse --tree "$folder/tree.nwk" --data "$folder/data.csv" --limits "$(limitsFor "$folder/tree.nwk" 20)"
               --csv "$folder/out.csv")
  local all=() memory=() one=()
  for ((r = 0; r < runs; ++r)); do
    read -r s kb < <(measure "$vardelm" "${study[@]}")
    all+=("$s") memory+=("$kb")
    [[ ${4:-} == scaling ]] && one+=("$(measure "$vardelm" "${study[@]}" --threads 1 | cut -d' ' -f1)")
  done
  local pairs=$((tips * (tips - 1) / 2))
  local bound; bound=$(echo "$pairs * 100 / ($madds * $ghz * 10^9) / $cores" | bc -l)
  printf '%9d tips, %-11s  %8.3f s on %2d threads  %7.0f MB peak  (the dense bound on %d cores: %.3g s)' \
    "$tips" "$kind" "$(median "${all[@]}")" "$cores" "$(echo "$(median "${memory[@]}") / 1000" | bc -l)" "$cores" "$bound"
  if [[ ${4:-} == scaling ]]; then
    printf '; 1 thread %.3f s, %.1f x' "$(median "${one[@]}")" "$(ratio "$(median "${one[@]}")" "$(median "${all[@]}")")"
  fi
  printf '\n'
  [[ $tips -ge 1000000 ]] && "$build/bench/treeread" "$folder/tree.nwk" "$cores" "$((2 * repeat + 1))"
  rm -rf "$folder"
}
echo "== analyse --tree, 100 simulations x 20 classes"
for kind in ultrametric other; do
  for tips in 1000 5000 10000; do series "$tips" "$kind" "$repeat"; done
  series 20000 "$kind" "$repeat" scaling
done
if [[ ${BIG:-0} -ge 1 ]]; then
  series 1000000 ultrametric 1 scaling
  # The tree that is not ultrametric takes some minutes on 1 thread.
  series 1000000 other 1 $([[ ${BIG} -ge 2 ]] && echo scaling)
fi
