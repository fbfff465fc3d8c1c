#!/usr/bin/env bash
# Runs README's three studies on ape's bird.families (Brownian motion,
# Ornstein-Uhlenbeck, white noise; 500 simulations each, 999 permutations)
# and draws their figure: docs/study-figure.svg, and docs/study-figure.png
# as rsvg-convert renders it. Needs R with ape, and rsvg-convert.
#   BUILD  build folder (default: build)
set -euo pipefail
cd "$(dirname "$0")"
vardelm=$(realpath "../${BUILD:-build}/vardelm")
docs=$(realpath ../docs)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
Rscript -e 'library(ape); data(bird.families); write.tree(bird.families, "birds.nwk")'
"$vardelm" simulate --tree birds.nwk --model bm --simulations 500 --seed 2027 --out bm.csv
"$vardelm" simulate --tree birds.nwk --model ou --alpha 0.1 --theta 0 --simulations 500 --seed 2027 --out ou.csv
"$vardelm" simulate --tree birds.nwk --model none --simulations 500 --seed 2027 --out null.csv
for model in bm ou null; do
  "$vardelm" analyse --tree birds.nwk --data $model.csv --equal-width 8 --permutations 999 --seed 2027 \
    --csv $model-study.csv
done
"$vardelm" summary --study BM=bm-study.csv --study OU=ou-study.csv --study null=null-study.csv \
  --pairs --title "Phylogenetic signal in 137 bird families: three models" --svg "$docs/study-figure.svg"
rsvg-convert -o "$docs/study-figure.png" "$docs/study-figure.svg"
