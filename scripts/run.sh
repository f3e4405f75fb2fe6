#!/usr/bin/env bash
# Opens the Vostrel window of a build, on X11 or on Wayland. When the build
# talks to the loopback and nothing listens on 127.0.0.1:9092 yet, the
# number-service simulator of the same build is started first and stopped when
# the window closes. Without any display there is no window to open: a short
# headless scan against the simulator shows the program at work instead.
# Usage: scripts/run.sh <build-dir>
set -euo pipefail

build_dir=${1:?usage: scripts/run.sh <build-dir>}
vostrel="$build_dir/src/app/vostrel"
scan="$build_dir/src/cli/vostrel-scan"
simulator="$build_dir/tools/number-service/vostrel-number-service"
port=9092
demo_pages=1-3

for program in "$vostrel" "$scan" "$simulator"; do
  if [ ! -x "$program" ]; then
    echo "run: $program is missing: build first" >&2
    exit 1
  fi
done

simulator_pid=""
stop_simulator() {
  if [ -n "$simulator_pid" ]; then
    kill "$simulator_pid" 2>/dev/null || true
    wait "$simulator_pid" 2>/dev/null || true
  fi
}
trap stop_simulator EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window can open."
  echo "run: instead, vostrel-scan scans pages $demo_pages of the first city against the simulator:"
  log="$build_dir/number-service.log"
  # The simulator picks a free port and names it on its first line.
  coproc SIMULATOR { exec "$simulator" --port 0 2>"$log"; }
  simulator_pid=$SIMULATOR_PID
  if ! read -r -t 30 -u "${SIMULATOR[0]}" ready || [ "${ready#listening on }" = "$ready" ]; then
    echo "run: the simulator did not start (see $log)" >&2
    exit 1
  fi
  echo "\$ vostrel-scan --province 广东省 --pages $demo_pages"
  "$scan" --endpoint "http://${ready#listening on }" --province 广东省 --pages "$demo_pages"
  cat <<EOF
run: the programs are in $build_dir: src/app/vostrel (the window),
     src/cli/vostrel-scan (this scan; see --help) and tools/number-service/vostrel-number-service.
run: to open the window, run "make run" in a desktop session (X11 or Wayland), or log in with
     "ssh -X" from a machine that has one.
EOF
  exit 0
fi

service_host=$(sed -n 's/^VOSTREL_SERVICE_HOST:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
listening() { ss -Hltn "sport = :$port" 2>/dev/null | grep -q .; }

case "$service_host" in
  127.0.0.1 | localhost)
    if listening; then
      echo "run: something already listens on 127.0.0.1:$port; using it"
    else
      log="$build_dir/number-service.log"
      "$simulator" >"$log" 2>&1 &
      simulator_pid=$!
      for _ in $(seq 50); do
        listening && break
        sleep 0.1
      done
      echo "run: number-service simulator on 127.0.0.1:$port (output in $log)"
    fi
    ;;
esac

# Qt tries Wayland first and X11 after it (qt6-wayland brings the former).
"$vostrel"
