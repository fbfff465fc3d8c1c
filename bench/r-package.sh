#!/usr/bin/env bash
# The R package against the command line on one study: a coalescent tree of
# 2,000 tips, 1,000 Brownian traits, 20 classes of equal width given as
# limits (the classes and sums from the tree by node) and 20 classes of
# about equal pairs (by the tree's distance matrix). The command line's whole run (reading the traits' CSV
# included) against the R call with the traits in memory, on every core, in
# alternating runs; medians and their ratio.
#
# usage: bench/r-package.sh   (BUILD: build folder, default build; REPEAT: runs, default 5)
#   It installs the package into a temporary library first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
repeat=${REPEAT:-5}
cmake --build "$build" -j4 --target vardelm >/dev/null
vardelm=$(realpath "$build/vardelm")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lib"
R CMD INSTALL -l "$work/lib" r >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
Rscript -e 'set.seed(1); ape::write.tree(ape::rcoal(2000), commandArgs(TRUE)[1])' "$work/tree.nwk"
"$vardelm" simulate --tree "$work/tree.nwk" --model bm --simulations 1000 --seed 1 --out "$work/traits.csv"
height=$(Rscript -e 'cat(max(ape::node.depth.edgelength(ape::read.tree(commandArgs(TRUE)[1]))))' "$work/tree.nwk")
limits=$(Rscript -e 'cat(seq(0, 2 * as.numeric(commandArgs(TRUE)[1]), length.out = 21), sep = ",")' "$height")

cat >"$work/call.R" <<'RCODE'
args <- commandArgs(TRUE)
library(vardelm, lib.loc = args[1])
tree <- ape::read.tree(args[2])
traits <- vardelm_simulate(tree, "bm", nsim = 1000, seed = 1)
seconds <- if (args[3] == "pairs") {
  system.time(vardelm_analyse(tree, traits, equal_pairs = 20, progress = FALSE))[["elapsed"]]
} else {
  system.time(vardelm_analyse(tree, traits, limits = as.numeric(strsplit(args[3], ",")[[1]]),
                              progress = FALSE))[["elapsed"]]
}
cat(seconds, "\n")
RCODE

source bench/common.sh
seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
for case in limits pairs; do
  if [ "$case" = limits ]; then classes=(--limits "$limits") r_classes=$limits; else classes=(--equal-pairs 20) r_classes=pairs; fi
  cli=() r=()
  for ((k = 0; k < repeat; ++k)); do
    cli+=("$(seconds "$vardelm" analyse --tree "$work/tree.nwk" --data "$work/traits.csv" "${classes[@]}" \
      --csv "$work/out.csv" 2>/dev/null)")
    rm -f "$work/out.csv"
    r+=("$(Rscript "$work/call.R" "$work/lib" "$work/tree.nwk" "$r_classes")")
  done
  c=$(median "${cli[@]}") rr=$(median "${r[@]}")
  printf '2000 tips x 1000 simulations, 20 classes by %-6s command line %.3f s, R call %.3f s, R / command line %.2f\n' \
    "$case:" "$c" "$rr" "$(echo "$rr / $c" | bc -l)"
done
