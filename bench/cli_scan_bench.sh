#!/usr/bin/env bash
# vostrel-scan over pages 1-1000 against the simulator with no latency.
# Prints "cli_scan_floor_ratio: N": the wall time over the 10 s that the
# 10 ms pause before each of the 1000 pages takes on its own.
set -euo pipefail
export LC_ALL=C  # a decimal point in $EPOCHREALTIME and awk
build=${1:-build/release}
scan="$build/src/cli/vostrel-scan"
service="$build/tools/number-service/vostrel-number-service"
work=$(mktemp -d)
coproc SERVICE { exec "$service" --port 0; }
trap 'kill "$SERVICE_PID" 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
read -r -t 30 -u "${SERVICE[0]}" ready
address=${ready#listening on }

start=$EPOCHREALTIME
status=0
"$scan" --endpoint "http://$address" --province 600101 --pages 1-1000 >"$work/entries" || status=$?
end=$EPOCHREALTIME

if [ "$status" -ne 0 ]; then
  echo "cli_scan_bench: vostrel-scan ended with status $status" >&2
  exit 1
fi
awk -v start="$start" -v end="$end" -v entries="$(wc -l <"$work/entries")" 'BEGIN {
  wall = end - start
  printf "cli scan: 1000 pages, %d entries, %.3f s\n", entries, wall
  floor = 1000 * 0.010  # pages x pause
  printf "cli_scan_floor_ratio: %.3f\n", wall / floor
}'
