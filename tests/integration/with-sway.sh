#!/usr/bin/env bash
# with-sway.sh COMMAND [ARGS...] - runs COMMAND as a client of a private
# headless sway (sway.sh: one 1280x960 output) with SDL on its Wayland
# driver, and stops the compositor afterwards.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: with-sway.sh COMMAND [ARGS...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sway.sh
. "$here/sway.sh"
tmp=$(mktemp -d)
cleanup() {
  stop_sway
  rm -rf "$tmp"
}
trap cleanup EXIT
start_sway "$tmp"
export SDL_VIDEODRIVER=wayland
status=0
"$@" || status=$?
exit "$status"
