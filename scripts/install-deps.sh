#!/usr/bin/env bash
# Installs the Debian 12 packages that Vostrel needs, in two sets:
#   run   building the programs and running them (make run)
#   test  the run set and the tools of make test, make bench and make fuzz
# Usage: scripts/install-deps.sh [run|test]   (default: test)
# Idempotent: apt-get runs only when a package is missing, and says what it
# installs; as root directly, through sudo otherwise. VOSTREL_SKIP_DEPS=1 skips
# the step for those who install the packages their own way.
# Only bash builtins besides dpkg-query, id, sudo and apt-get, so that the
# script also runs where little else is installed.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-wayland fonts-wqy-microhei librsvg2-bin
  qt6-translations-l10n
  libcurl4-openssl-dev libpcre2-dev libcpp-httplib-dev
  iproute2
)
test_packages=(
  clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openbox xdotool wmctrl x11-utils imagemagick
  dbus-daemon
  python3
  tinyproxy
  desktop-file-utils appstream dpkg-dev man-db
)

set_name=${1:-test}
case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "install-deps: unknown package set \"$set_name\" (run or test)" >&2
    exit 2
    ;;
esac

if [ "${VOSTREL_SKIP_DEPS:-}" = 1 ]; then
  exit 0
fi

declare -A installed=()
if command -v dpkg-query >/dev/null; then
  # Packages that dpkg does not know are reported on standard error and left out.
  while read -r name status; do
    [ "$status" = installed ] && installed[$name]=1
  done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null)
fi

missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

command_text="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
give_up() {
  {
    echo "install-deps: $1"
    echo "Run this as root (for example after \"su -\"), then run make again:"
    echo "  $command_text"
    echo "Or install these packages your own way and set VOSTREL_SKIP_DEPS=1:"
    echo "  ${missing[*]}"
  } >&2
  exit 1
}

if ! command -v apt-get >/dev/null; then
  give_up "apt-get is not available here (these are Debian 12 packages)"
fi
as_root=()
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null || give_up "not running as root, and sudo is not available"
  # sudo resets the environment; a variable given on its command line stays.
  as_root=(sudo DEBIAN_FRONTEND=noninteractive)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q || give_up "apt-get update failed"
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" ||
  give_up "apt-get install failed"
