# What the benchmarks share; sourced by them, from the project's top folder.
#   median VALUES...       the median of the values
#   measure COMMAND...     the wall seconds and peak resident kilobytes of a
#                          command, as "SECONDS KB" (needs $work, a scratch folder)
#   limitsFor TREE CLASSES class limits of equal width from 0 to just above
#                          twice the tree's height

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# The seconds are taken from the shell's clock to the microsecond, as the
# runs of the small cases take some hundredths of a second.
measure() {
  local start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>&1
  local end=$EPOCHREALTIME
  echo "$(echo "$end - $start" | bc -l) $(cat "$work/time")"
}
limitsFor() {
  python3 -c "import sys; h = 2 * float(sys.argv[1]) * 1.000001; k = int(sys.argv[2]); print(','.join(repr(h * i / k) for i in range(k + 1)))" \
    "$(python3 bench/tree_height.py "$1")" "$2"
}
