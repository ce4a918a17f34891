#!/usr/bin/env bash
# game_input_test.sh GAME_INPUT IMAGE_DIFF WORKDIR
# Plays examples/game_input in a real X window (run it under with-xvfb.sh)
# with xdotool, at 60, 10 and 4 frames a second:
#   - Right held on the playfield flies the ship; a click into the chat box
#     while it is held must not hand the held key to the box: the ship flies
#     on, and the caret does not walk;
#   - w held on the playfield, then a click into the box, types no w;
#   - on a German layout AltGr+q types '@', Alt+b and Super+b nothing;
#   - the chat window's close button hides it; SIGTERM ends it with 143.
# The box's text is read back with Ctrl+A and Ctrl+C through xclip.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: game_input_test.sh GAME_INPUT IMAGE_DIFF WORKDIR" >&2; exit 2; }
game=$1 image_diff=$2 workdir=$3
[ -n "${DISPLAY:-}" ] || { echo "game_input_test.sh: needs an X display (run it under with-xvfb.sh)" >&2; exit 2; }
title='Orlith \+ CEGUI: game input'  # a pattern
timeout=${ORLITH_WINDOW_TEST_TIMEOUT:-30}
# The chat box (the layout's 800x600 pixels): its left end, and the playfield.
box_y=140 box_left=44 box_right=330 close_x=361 close_y=23
mkdir -p "$workdir"
cd "$workdir"
rm -f ./*.png game_input.log

pid=
fail() {
  echo "FAILED: $*" >&2
  [ ! -s game_input.log ] || { echo "--- game_input output:" >&2; cat game_input.log >&2; }
  exit 1
}
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$pid" ] || wait "$pid" 2>/dev/null || true
}
trap cleanup EXIT

shot() { import -window "$wid" "$1" 2>/dev/null; }
changed() { # BEFORE AFTER L T R B -> the count of pixels that differ
  "$image_diff" region "$1" "$2" "$3" "$4" $(($5 - $3)) $(($6 - $4)) | awk '{ print $2 }'
}
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
# The focused box's whole text, as Ctrl+C gives it to other programs: xclip
# holds a marker meanwhile and lets go when the game takes the clipboard.
box_text() {
  local marker=$'\001marker\001' holder deadline=$((SECONDS + timeout))
  printf '%s' "$marker" | xclip -i -selection clipboard -quiet >/dev/null 2>&1 &
  holder=$!
  until [ "$(clipboard || true)" = "$marker" ]; do
    [ $SECONDS -lt $deadline ] || fail "xclip could not take the clipboard"
    sleep 0.1
  done
  xdotool key ctrl+a
  sleep 0.3
  xdotool key ctrl+c
  while kill -0 "$holder" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || { kill "$holder"; fail "Ctrl+C did not take the clipboard"; }
    sleep 0.1
  done
  wait "$holder" 2>/dev/null || true
  clipboard
}
# Waits a frame or two at the slowest rate.
pause() { sleep 0.6; }

for fps in 60 10 4; do
  env ORLITH_FPS=$fps "$game" >game_input.log 2>&1 &
  pid=$!
  wid=$(timeout "$timeout" xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1) ||
    fail "no visible window titled '$title' within ${timeout}s"
  xdotool windowmove --sync "$wid" 0 0
  timeout "$timeout" xdotool windowfocus --sync "$wid" || fail "the window did not take the keyboard focus"
  sleep 1

  # Right held: the ship flies on while the player clicks into the box, and
  # the repeats do not walk the box's caret: 'z' typed after goes before "ab".
  xdotool mousemove --window "$wid" $box_right $box_y click 1
  pause
  xdotool type ab
  xdotool mousemove --window "$wid" 100 450 click 1
  pause
  xdotool keydown Right
  sleep 0.5
  xdotool mousemove --window "$wid" $box_left $box_y click 1
  sleep 0.2
  shot "fps$fps-right-1.png"
  sleep 1.3
  shot "fps$fps-right-2.png"
  xdotool keyup Right
  flown=$(changed "fps$fps-right-1.png" "fps$fps-right-2.png" 0 420 800 480)
  [ "$flown" -gt 100 ] || fail "at $fps fps the ship stopped when the box was clicked ($flown pixels changed)"
  pause
  xdotool type z
  got=$(box_text)
  [ "$got" = zab ] || fail "at $fps fps, Right held into the box left '$got', not 'zab': its repeats walked the caret"
  echo "ok: at $fps fps, Right held flies the ship on and leaves the box's caret alone"

  # w held on the playfield, then a click into the box: no w typed.
  xdotool mousemove --window "$wid" 500 450 click 1
  pause
  xdotool keydown w
  sleep 0.3
  xdotool mousemove --window "$wid" $box_right $box_y click 1
  sleep 1.5
  xdotool keyup w
  pause
  xdotool key End
  xdotool type y
  got=$(box_text)
  [ "$got" = zaby ] || fail "at $fps fps, w held into the box left '$got', not 'zaby'"
  echo "ok: at $fps fps, w held on the playfield types nothing into the box clicked meanwhile"

  if [ "$fps" = 60 ]; then
    # A German layout: AltGr+q types '@'; Alt+b and Super+b type nothing.
    setxkbmap -layout de || fail "setxkbmap cannot load the German layout (xkb-data)"
    xdotool key End
    xdotool key ISO_Level3_Shift+q
    xdotool key alt+b super+b
    sleep 0.3
    got=$(box_text)
    setxkbmap -layout us
    [ "$got" = 'zaby@' ] || fail "AltGr+q, Alt+b and Super+b on a German layout left '$got', not 'zaby@'"
    echo "ok: AltGr types on a German layout; Alt and Super combinations type nothing"

    # The chat window's close button hides it.
    xdotool mousemove --window "$wid" 700 550
    pause
    shot open.png
    xdotool mousemove --window "$wid" $close_x $close_y click 1
    xdotool mousemove --window "$wid" 700 550
    pause
    shot closed.png
    gone=$(changed open.png closed.png 20 40 360 180)
    [ "$gone" -gt 20000 ] || fail "the close button left the chat window shown ($gone pixels changed)"
    echo "ok: the close button closes the chat window"
  fi

  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 143 ] || fail "at $fps fps game_input ended with status $status after SIGTERM, not 143"
done
trap - EXIT
echo "screenshots: $PWD/*.png"
