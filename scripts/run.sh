#!/usr/bin/env bash
# Opens the Vostrel window of a build. When the build talks to the loopback and
# nothing listens on 127.0.0.1:9092 yet, the number-service simulator of the
# same build is started first and stopped when the window closes. Without a
# display the window runs on a virtual one (Xvfb).
# Usage: scripts/run.sh <build-dir>
set -euo pipefail

build_dir=${1:?usage: scripts/run.sh <build-dir>}
vostrel="$build_dir/src/app/vostrel"
simulator="$build_dir/tools/number-service/vostrel-number-service"
port=9092

if [ ! -x "$vostrel" ]; then
  echo "run: $vostrel is missing: build first" >&2
  exit 1
fi

service_host=$(sed -n 's/^VOSTREL_SERVICE_HOST:[A-Z]*=//p' "$build_dir/CMakeCache.txt")

listening() { ss -Hltn "sport = :$port" 2>/dev/null | grep -q .; }

simulator_pid=""
stop_simulator() {
  if [ -n "$simulator_pid" ]; then
    kill "$simulator_pid" 2>/dev/null || true
    wait "$simulator_pid" 2>/dev/null || true
  fi
}
trap stop_simulator EXIT
trap 'exit 130' INT TERM

case "$service_host" in
  127.0.0.1 | localhost)
    if listening; then
      echo "run: something already listens on 127.0.0.1:$port; using it"
    elif [ -x "$simulator" ]; then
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

if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display (DISPLAY is empty): running the window on a virtual display (Xvfb);" \
    "press Ctrl+C to end it"
  xvfb-run -a -s "-screen 0 1280x800x24" "$vostrel"
else
  "$vostrel"
fi
