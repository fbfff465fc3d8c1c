#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz, clang with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) in build-fuzz and runs each of them for a
# bounded time, all at once. Argument: seconds per target (default 60).
# Each target starts from its seed corpus in tests/fuzz/corpus/<target> and
# keeps what it finds in build-fuzz/corpus/<target>; an input that breaks a
# target is saved as build-fuzz/artifacts/<target>-crash-... and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
root="$PWD"
build="$root/build-fuzz"

bash scripts/install-deps.sh fuzz
CXX=clang++-14 cmake -S tests/fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

mkdir -p "$build/logs" "$build/artifacts"
mapfile -t targets < "$build/targets.txt"
declare -A pids
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  max_len=4096
  [ "$target" = item_reader ] && max_len=40000
  "$build/fuzz_$target" "$build/corpus/$target" "$root/tests/fuzz/corpus/$target" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    >"$build/logs/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=0
printf '%-16s %14s %10s  %s\n' target executions "per second" result
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  log="$build/logs/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  result=passed
  if [ "$status" -ne 0 ]; then result="FAILED (status $status)"; failed=1; fi
  printf '%-16s %14s %10s  %s\n' "$target" "${runs:-?}" "${rate:-?}" "$result"
done
if [ "$failed" -ne 0 ]; then
  for target in "${targets[@]}"; do
    if grep -q -E 'invariant broken|ERROR: |runtime error|deadly signal' "$build/logs/$target.log"; then
      echo "---- $target ($build/logs/$target.log)"
      grep -v -E '^#[0-9]+' "$build/logs/$target.log" | tail -40
    fi
  done
  exit 1
fi
