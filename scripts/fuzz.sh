#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS
# (default 60) from its committed seeds, then prints per target the
# executions and the findings. Usage: scripts/fuzz.sh [target...]
# (the targets are the folder names under fuzz/corpus; all when none given).
# Findings land in $build/fuzz-findings/<target>/; the exit status is 1 when
# any target found something.
set -euo pipefail
seconds=${FUZZ_SECONDS:-60}
timeout=${FUZZ_TIMEOUT:-10}  # seconds one input may take before it counts as a hang
build=${FUZZ_BUILD_DIR:-build/fuzz}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-O1 -g -fsanitize=fuzzer-no-link" -DVOSTREL_SANITIZE=address,undefined \
  -DVOSTREL_BUILD_FUZZ=ON -DVOSTREL_BUILD_TESTS=OFF -DVOSTREL_BUILD_BENCH=OFF -DVOSTREL_WERROR=ON >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

summary=()
status=0
for target in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$target"  # grows as the fuzzer learns; seeds stay untouched
  findings="$build/fuzz-findings/$target"
  log="$build/fuzz-logs/$target.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  started="$build/fuzz-logs/$target.started"
  touch "$started"  # findings of earlier runs are older and stay out of the count
  echo "== $target: ${seconds}s"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout="$timeout" \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 || true
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  found=$(find "$findings" -type f -newer "$started" -printf '%f ' | sed 's/ $//')
  if [ -n "$found" ]; then
    status=1
    grep -m1 -E 'ERROR: |property violated|SUMMARY: ' "$log" || true
  fi
  summary+=("$(printf '%-14s execs: %-10s exec/s: %-7s findings: %s' "$target" "${execs:-?}" \
    "${rate:-?}" "${found:-none}")")
done

echo
echo "== fuzzing summary (${seconds}s per target, logs in $build/fuzz-logs)"
printf '%s\n' "${summary[@]}"
exit $status
