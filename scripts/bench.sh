#!/usr/bin/env bash
# Runs every benchmark of a Release build and prints their figures last, as
# "name: value" lines.
set -euo pipefail
build=${1:-build/release}
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for program in "$build"/bench/vostrel-bench-*; do
  [ -x "$program" ] || continue
  # Run by gui_scan_bench.py under Xvfb.
  [ "$(basename "$program")" = vostrel-bench-gui-latency ] && continue
  echo "== $(basename "$program")"
  "$program" | tee -a "$output"
done
echo "== gui_scan_bench"
python3 "$(dirname "$0")/../bench/gui_scan_bench.py" "$build/src/app/vostrel" \
  "$build/tools/number-service/vostrel-number-service" "$build/bench/vostrel-bench-gui-latency" |
  tee -a "$output"
echo "== cli_scan_bench"
python3 "$(dirname "$0")/../bench/cli_scan_bench.py" "$build" | tee -a "$output"
echo
echo "== figures"
grep -E '^[a-z0-9_]+: [-0-9.eE+]+$' "$output"
