#!/usr/bin/env bash
# lost_display_test.sh DEMO WORKDIR
# Runs the demo in a window on an Xvfb server of its own and kills the
# server under it, several times, at different moments and with different
# signals. Each time the demo must end at once with exactly one line on
# stderr saying the display went away, and a failing status. (It used to
# print Xlib's three lines and, now and then, hang at full CPU closing its
# window over the dead connection.) Then another program destroys the
# demo's window (xdotool windowclose): the server refuses the demo's next
# request on it, and the demo must end the same way, status 1 and one line
# saying so, where it used to print Xlib's six-line dump (or, destroyed
# while the demo made its GL context, that failure's line and a second one
# as it closed the window). Last, the server
# refuses the GL context itself (BadValue, as when the demo runs under a
# memory limit): the same one line and status 1. And on Wayland: the
# compositor (a headless sway) killed under the demo, which SDL reports as
# an ordinary quit, must end it the same way, not with status 0 and the
# screenshot written.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: lost_display_test.sh DEMO WORKDIR" >&2; exit 2; }
demo=$(realpath "$1") workdir=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$workdir"
cd "$workdir"

# shellcheck source=sway.sh
. "$here/sway.sh"
xvfb_pid= demo_pid= sway_pid=
cleanup() {
  for pid in $demo_pid $xvfb_pid $sway_pid; do kill -9 "$pid" 2>/dev/null || true; done
  rm -f displayfd
}
trap cleanup EXIT

failed=0
# Starts an Xvfb of its own: its number in $display.
start_xvfb() {
  rm -f displayfd && mkfifo displayfd
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>displayfd >xvfb.log 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display <displayfd || { echo "Xvfb did not start" >&2; cat xvfb.log >&2; exit 1; }
}

# ended_with_one_line WHAT PATTERN [HOW]: the demo's $status must be 1 and
# its stderr one line matching PATTERN (the error's text and request vary).
ended_with_one_line() {
  # shellcheck disable=SC2053 # the line is a pattern
  if [ "$status" -ne 1 ] || [ "$(wc -l <demo.err)" -ne 1 ] || [[ $(cat demo.err) != $2 ]]; then
    echo "$1: status $status, stderr:" >&2; cat demo.err >&2
    failed=1
  else
    echo "$1: ended${3:+ $3} with status 1 and: $(cat demo.err)"
  fi
}
# delay after the window is up, and the signal that ends the server
for attempt in "0 KILL" "0.3 TERM" "1 KILL" "0.1 TERM" "0.6 KILL"; do
  read -r delay signal <<<"$attempt"
  start_xvfb

  DISPLAY=":$display" SDL_VIDEODRIVER=x11 "$demo" >demo.out 2>demo.err &
  demo_pid=$!
  if ! DISPLAY=":$display" timeout 60 xdotool search --sync --name "Orlith Game Engine" >/dev/null; then
    echo "attempt '$attempt': the demo's window did not appear" >&2; cat demo.err >&2; exit 1
  fi
  sleep "$delay"
  kill -"$signal" "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=

  # Promptly: a tenth of a second is typical, ten is a hang.
  for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$demo_pid" 2>/dev/null; then
    echo "attempt '$attempt': the demo still runs 10 s after its display went away" >&2
    kill -9 "$demo_pid"; wait "$demo_pid" 2>/dev/null || true; demo_pid=
    failed=1; continue
  fi
  status=0; wait "$demo_pid" || status=$?
  demo_pid=
  expected="orlith: lost the connection to the display ':$display'; the program ends"
  if [ "$status" -eq 0 ] || [ "$(cat demo.err)" != "$expected" ]; then
    echo "attempt '$attempt': status $status, stderr:" >&2; cat demo.err >&2
    failed=1; continue
  fi
  echo "attempt '$attempt': ended with status $status and one line"
done

# delay after the window is up
for delay in 0 0.5; do
  start_xvfb
  DISPLAY=":$display" SDL_VIDEODRIVER=x11 "$demo" >demo.out 2>demo.err &
  demo_pid=$!
  wid=$(DISPLAY=":$display" timeout 60 xdotool search --sync --name "Orlith Game Engine" | head -n 1) || {
    echo "window closed after $delay s: the demo's window did not appear" >&2; cat demo.err >&2; exit 1; }
  sleep "$delay"
  started=$(date +%s%N)
  DISPLAY=":$display" xdotool windowclose "$wid"
  for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$demo_pid" 2>/dev/null; then
    echo "window closed after $delay s: the demo still runs 10 s later" >&2
    failed=1
  else
    status=0; wait "$demo_pid" || status=$?
    demo_pid=
    ms=$((($(date +%s%N) - started) / 1000000))
    line="orlith: the display ':$display' refused a request (*): its window was destroyed by another program; the program ends"
    # Destroyed before the GL context was made (a busy machine), the window
    # fails System_Initiate, which says why; closing it adds nothing.
    if [[ $(head -n 1 demo.err) == "orlith: System_Initiate: "* ]]; then
      line="orlith: System_Initiate: no OpenGL 3.3 core context: *Bad[WD]*"
    fi
    ended_with_one_line "window closed after $delay s" "$line" "in $ms ms"
  fi
  for pid in $demo_pid $xvfb_pid; do kill -9 "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  demo_pid= xvfb_pid=
done

# LIBGL_ALWAYS_INDIRECT has Mesa ask Xvfb's own GLX for the context, which
# refuses it with BadValue: the error a memory limit gives, where a limit
# itself gives a different failure of the driver from machine to machine.
start_xvfb
status=0
DISPLAY=":$display" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_INDIRECT=1 timeout 60 "$demo" >demo.out 2>demo.err ||
  status=$?
ended_with_one_line "GL context refused" \
  "orlith: the display ':$display' refused a request (BadValue*); the program ends"
kill -9 "$xvfb_pid" 2>/dev/null || true
wait 2>/dev/null || true
xvfb_pid=

# delay after the window is up, and the signal that ends the compositor
for attempt in "0.3 KILL" "1 TERM"; do
  read -r delay signal <<<"$attempt"
  (
    start_sway "$PWD/sway"
    SDL_VIDEODRIVER=wayland ORLITH_SCREENSHOT="$PWD/wayland.png" "$demo" >demo.out 2>demo.err &
    demo_pid=$!
    for _ in $(seq 300); do
      swaymsg -r -t get_tree 2>/dev/null | grep -q '"Orlith Game Engine' && break
      kill -0 "$demo_pid" 2>/dev/null || break
      sleep 0.2
    done
    sleep "$delay"
    rm -f wayland.png
    kill -"$signal" "$sway_pid"
    wait "$sway_pid" 2>/dev/null || true
    sway_pid=
    for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$demo_pid" 2>/dev/null; then
      echo "Wayland, attempt '$attempt': the demo still runs 10 s after its compositor went away" >&2
      kill -9 "$demo_pid"
      exit 1
    fi
    status=0
    wait "$demo_pid" || status=$?
    ended_with_one_line "Wayland, attempt '$attempt'" \
      "orlith: lost the connection to the display '$WAYLAND_DISPLAY'; the program ends"
    if [ -e wayland.png ]; then
      echo "Wayland, attempt '$attempt': a screenshot was written" >&2
      failed=1
    fi
    exit "$failed"
  ) || failed=1
done
exit "$failed"
