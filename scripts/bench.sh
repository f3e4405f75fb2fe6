#!/usr/bin/env bash
# Runs every benchmark of a Release build and prints their figures last, as
# "name: value" lines.
set -euo pipefail
build=${1:-build/release}
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
for program in "$build"/bench/vostrel-bench-*; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" | tee >(grep -E '^[a-z0-9_]+: [-0-9.eE+]+$' >>"$figures")
done
echo "== cli_scan_bench"
bash "$(dirname "$0")/../bench/cli_scan_bench.sh" "$build" |
  tee >(grep -E '^[a-z0-9_]+: [-0-9.eE+]+$' >>"$figures")
sleep 0.2  # let the tee'd greps finish writing
echo
echo "== figures"
cat "$figures"
