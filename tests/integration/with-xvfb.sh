#!/usr/bin/env bash
# with-xvfb.sh COMMAND [ARGS...] - runs COMMAND with DISPLAY set to a private
# Xvfb server (1024x768x24) and stops that server afterwards. The server
# picks a free display number itself (-displayfd), so tests started in
# parallel never race for one as xvfb-run -a can.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: with-xvfb.sh COMMAND [ARGS...]" >&2; exit 2; }

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

mkfifo "$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
  3>"$tmp/displayfd" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
if ! read -r -t 20 display <"$tmp/displayfd" || [ -z "$display" ]; then
  echo "with-xvfb.sh: Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
# Programs on X11 leak a little inside system libraries at exit: add those
# suppressions to the ones already asked for.
# shellcheck source=lsan_suppressions.sh
source "$(dirname "$0")/lsan_suppressions.sh"
add_lsan_suppressions "$(dirname "$0")/x11-lsan.supp" "$tmp/lsan.supp"
# A run outside the tests' environment may carry a video driver choice of its
# own; under this server SDL must use X11.
export SDL_VIDEODRIVER=x11
status=0
"$@" || status=$?
exit "$status"
