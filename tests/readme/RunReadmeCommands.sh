#!/usr/bin/env bash
# Runs the shell blocks of README.md as a user who has run its first command
# runs them: in a copy of the repository's top folder (examples/ copied, build/
# the build under test), one after the other in one shell, stopping at the
# first command that fails. The first block (building and testing) and the
# block that installs are left out; the files each block should leave are
# checked afterwards.
# Arguments: the source folder, the build folder.
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$source_dir/examples" "$work/examples"
ln -s "$build_dir" "$work/build"
# The sample link that the first command makes.
ln -sfn ../build/VARDELM2.EXE "$work/examples/VARDELM2.EXE"

awk '
  /^```sh$/ { block++; inside = 1; text = ""; next }
  /^```$/ && inside { inside = 0; if (block > 1 && text !~ /cmake --install/) printf "%s", text; next }
  inside { text = text $0 "\n" }
' "$source_dir/README.md" > "$work/commands.sh"
[ -s "$work/commands.sh" ] || { echo "README shows no commands beside the first block" >&2; exit 1; }

cd "$work"
if ! bash -e "$work/commands.sh" >"$work/output.txt" 2>&1; then
  echo "a command of README failed:" >&2
  cat "$work/output.txt" >&2
  exit 1
fi
for file in transcript.txt moran.txt correl.txt study.csv study.svg summary.csv species.txt tree-dist.txt \
            tree-study.csv part-1.csv part-2.csv birds.nwk birds.svg birds-summary.csv; do
  [ -s "examples/$file" ] || { echo "README's commands left no examples/$file" >&2; exit 1; }
done
# The two parts together are the single run.
{ head -n 1 examples/part-1.csv; tail -n +2 examples/part-1.csv; tail -n +2 examples/part-2.csv; } |
  cmp - examples/tree-study.csv
