#!/usr/bin/env bash
# wayland_window_test.sh DEMO PROBE IMAGE_DIFF REFERENCE POINTER WORKDIR
# Drives orlith-demo as a native Wayland client (run it under with-sway.sh)
# the way a person would: wtype for keys, wl-copy and wl-paste for the
# clipboard, POINTER (orlith-wl-pointer, a virtual pointer) for the mouse,
# grim for screenshots:
#   - no pointer is drawn until the pointer enters the window;
#   - resized by the compositor to 1024x768 the window must look as CEGUI's
#     own OpenGL3 renderer draws the scene at that size, and back at 800x600
#     as it was;
#   - a click on the combo box's button opens its list, one on an item
#     picks it;
#   - a word with non-ASCII letters typed into the chat box, copied out with
#     Ctrl+C (wl-paste must print it), a word pasted in with Ctrl+V;
#   - BackSpace held for 1.5 s deletes more than 5 characters;
#   - bursts of keys 5 ms apart, five times each, at 60 frames a second and
#     paced to 10: every key must count, in its order;
#   - SIGTERM ends it with the engine's one line and status 143.
# What only X11 shows (moving the window, the X server's keymap) stays with
# window_test.sh.
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: wayland_window_test.sh DEMO PROBE IMAGE_DIFF REFERENCE POINTER WORKDIR" >&2; exit 2; }
demo=$1 probe=$2 image_diff=$3 reference=$4 pointer=$5 workdir=$6
[ -n "${WAYLAND_DISPLAY:-}" ] || { echo "wayland_window_test.sh: needs a Wayland display (run it under with-sway.sh)" >&2; exit 2; }
# The scene, where its widgets are, and the checks both window tests make.
# shellcheck source=demo_window.sh
source "$(dirname "$0")/demo_window.sh"

keyboard_pid= pointer_pid= demo_pid=
cleanup() {
  for pid in $demo_pid $keyboard_pid $pointer_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in $demo_pid $keyboard_pid $pointer_pid; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# The headless seat has a keyboard and a pointer only while some device
# gives it one, and the first keys of a fresh virtual keyboard can be lost:
# one of each lives for the whole test, started before the demo connects.
wtype -s 86400000 x &
keyboard_pid=$!
coproc POINTER { exec "$pointer" 1280 960; }
pointer_pid=$POINTER_PID
pointer_in=${POINTER[1]} pointer_out=${POINTER[0]}
read -r -t "$timeout" reply <&"$pointer_out" && [ "$reply" = ok ] || fail "orlith-wl-pointer did not start"
mouse() { # COMMAND...: each answered once the compositor has handled it
  local reply
  while [ $# -gt 0 ]; do
    case $1 in
      move) echo "move $2 $3" >&"$pointer_in"; shift 3 ;;
      *) echo "$1 $2" >&"$pointer_in"; shift 2 ;;
    esac
    read -r -t "$timeout" reply <&"$pointer_out" && [ "$reply" = ok ] || fail "orlith-wl-pointer failed"
  done
}
# A click as a hand makes one: the pointer rests a moment first.
click_at() { # X Y [BUTTON]
  mouse move "$1" "$2"
  sleep 0.15
  mouse down "${3:-1}"
  sleep 0.05
  mouse up "${3:-1}"
}
mouse move 1000 700

# Where the window is and its size, as the compositor has it: "X Y WIDTH
# HEIGHT", empty before the window shows.
window_rect() {
  swaymsg -r -t get_tree | tr -d ' \n' |
    grep -o "\"rect\":{[^}]*},\"deco_rect\":{[^}]*},\"window_rect\":{[^}]*},\"geometry\":{[^}]*},\"name\":\"${title// /}\"" |
    sed -E 's/^"rect":\{"x":(-?[0-9]+),"y":(-?[0-9]+),"width":([0-9]+),"height":([0-9]+)\}.*/\1 \2 \3 \4/' | head -n 1
}
start_demo() { # [VAR=VALUE...]
  local deadline=$((SECONDS + timeout))
  env "$@" "$demo" >orlith-demo.log 2>&1 &
  demo_pid=$!
  until [ "$(window_rect)" = "0 0 800 600" ]; do
    kill -0 "$demo_pid" 2>/dev/null || fail "orlith-demo ended before its window showed"
    [ $SECONDS -lt $deadline ] || fail "no window titled '$title' within ${timeout}s"
    sleep 0.2
  done
  echo "window: $(window_rect)"
}
start_demo

size=800x600
shot() { grim -g "0,0 $size" "$1" 2>/dev/null; }
steady() {
  local previous=${1%.png}.previous.png count w h
  if [ -f "$previous" ]; then
    w=${size%x*} h=${size#*x}
    read -r count _ <<<"$(changed "$previous" "$1" 0 0 "$w" "$h")"
    if [ "$count" -eq 0 ] && [ "$(/usr/bin/convert "$1" -format '%[fx:maxima]' info:)" != 0 ]; then
      rm -f "$previous"
      return 0
    fi
  fi
  cp "$1" "$previous"
  return 1
}
settle() { rm -f "${1%.png}.previous.png"; wait_for "$1" "$2" steady; }

# Keys as wtype sends them: "ctrl+c" is c with Control_L held, as a hand
# presses it (wtype's -M sends Ctrl only as modifier state on the key, which
# is no key press), anything else a key name.
key_args() { # KEY... -> wtype's arguments on stdout, one a line
  local k mod
  for k in "$@"; do
    case $k in
      ctrl+* | shift+*)
        mod=Shift_L
        [ "${k%%+*}" = shift ] || mod=Control_L
        printf '%s\n' -P "$mod" -k "${k#*+}" -p "$mod" ;;
      *) printf '%s\n' -k "$k" ;;
    esac
  done
}
keys() { # KEY...: one after another, as a person presses them
  local k args
  for k in "$@"; do
    mapfile -t args < <(key_args "$k")
    wtype "${args[@]}"
    sleep 0.15
  done
}
type_text() { wtype "$1"; }

# What another program reads from the clipboard.
clipboard() { timeout 5 wl-paste -n 2>/dev/null; }
# Selects all of the chat box and copies it with Ctrl+C; prints what wl-paste
# then reads. A marker put there first tells the demo's copy apart. SDL
# offers its selection with the serial of the last click or key that gave
# text, which must be newer than the marker's for sway to take it: the box
# is clicked first.
copy_all() {
  local marker=$'\001marker\001' deadline=$((SECONDS + timeout)) got
  printf '%s' "$marker" | wl-copy
  until [ "$(clipboard || true)" = "$marker" ]; do
    [ $SECONDS -lt $deadline ] || fail "wl-copy could not take the clipboard"
    sleep 0.1
  done
  click_at $((edit_r - 6)) $(((edit_t + edit_b) / 2))
  keys Home shift+End ctrl+c
  while got=$(clipboard || true); [ "$got" = "$marker" ]; do
    [ $SECONDS -lt $deadline ] || fail "Ctrl+C did not take the clipboard"
    sleep 0.1
  done
  printf '%s' "$got"
}

# Step 0: with the pointer outside no pointer is drawn; once it enters,
# CEGUI's shows where it is.
wait_for step0-outside.png "the GUI is drawn with the pointer outside" steady
mouse move 700 500
wait_for step0-inside.png "the GUI is drawn with the pointer inside" steady
read -r corner _ <<<"$(changed step0-outside.png step0-inside.png 0 0 32 32)"
[ "$corner" -eq 0 ] || fail "with the pointer outside, $corner pixels of the corner differ: a pointer at (0, 0)"
read -r arrow _ <<<"$(changed step0-outside.png step0-inside.png 700 500 716 524)"
[ "$arrow" -gt 20 ] || fail "CEGUI's pointer does not show where the pointer entered"
echo "ok: no pointer drawn until the pointer entered ($arrow pixels of it at (700, 500) then)"
mouse move 5 5
wait_for step0-start.png "the GUI is drawn" steady

# Step 1: resized by the compositor, the window fills the new size exactly as
# CEGUI's own OpenGL3 renderer draws the scene at that size.
resized_to() { # W H FILE
  [ "$(window_rect)" = "0 0 $1 $2" ] && steady "$3"
}
# (sway keeps a floating window's centre where it was.)
resize() { swaymsg "[title=\"^$title\$\"] resize set $1 $2, move position 0 0" >/dev/null; }
resize 1024 768
size=1024x768
at_1024() { resized_to 1024 768 "$1"; }
wait_for step1-resized.png "the window is 1024x768 and at rest" at_1024
printf 'move 5 5\n' >pointer.input
# CEGUI's renderer starts GLEW, which needs GLX: it draws on an X server.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$(dirname "$0")/with-xvfb.sh" \
  "$reference" --datafiles "$datafiles" --out "$PWD/reference-1024x768.png" --size 1024x768 \
  --frames 10 --delta 0.0166667 --input "$PWD/pointer.input" >reference.log 2>&1 ||
  fail "orlith-reference failed: $(cat reference.log)"
"$image_diff" match reference-1024x768.png step1-resized.png step1-difference.png \
  --tolerance 8 --min-percent 99.5 ||
  fail "at 1024x768 the window differs from CEGUI's own renderer (see $PWD/step1-difference.png)"
echo "ok: at 1024x768 the window shows what CEGUI's own renderer draws at that size"

# Step 2: back to 800x600, the window is as it was at the start.
resize 800 600
size=800x600
at_800() { resized_to 800 600 "$1"; }
wait_for step2-restored.png "the window is 800x600 again and at rest" at_800
"$image_diff" match step0-start.png step2-restored.png step2-difference.png \
  --tolerance 8 --min-percent 99.5 ||
  fail "back at 800x600 the window differs from the start (see $PWD/step2-difference.png)"

# Step 3: a click on the drop-down button opens the list below the field.
click_at $(((button_l + button_r) / 2)) $(((button_t + button_b) / 2))
wait_for step3-list-open.png "the combo box's list opened" list_opened

# Step 4: a click on the item shows its text in the field and closes the list.
click_at $(((item_l + item_r) / 2)) $(((item_t + item_b) / 2))
wait_for step4-item-picked.png "'$item' is shown in the combo box" item_picked

# Step 5: a click into the chat box focuses it; the pointer then leaves the
# text alone.
click_at $((edit_r - 6)) $(((edit_t + edit_b) / 2))
mouse move 5 5
settle step5-editbox-focused.png "the chat box is focused and at rest"

# Step 6: the word typed in one go; every letter must arrive.
typed() { typed_like "$1" step5-editbox-focused.png; }
typed_width=0
type_text "$text"
wait_for step6-typed.png "'$text' typed into the chat box" typed

# Step 7: Ctrl+C copies it out to other programs.
copied=$(copy_all)
[ "$copied" = "$text" ] || fail "Ctrl+C gave wl-paste '$copied', not '$text'"
echo "ok: '$text' copied out with Ctrl+C is what wl-paste prints"

# Step 8: BackSpace held for 1.5 s repeats at the compositor's rate (sway's
# 600 ms, then 25 a second: about 22 characters); more than 5 is required.
keys End
type_text "$tail_text"
settle step8-long-text.png "the long text is typed and at rest"
wtype -P BackSpace -s 1500 -p BackSpace
settle step8-backspace-held.png "BackSpace was held and the text is at rest"
backspace_held_deleted

# Step 9: what another program put on the clipboard pastes in with Ctrl+V.
keys Home shift+End Delete
settle step9-emptied.png "the chat box is empty"
printf '%s' "$text" | wl-copy
deadline=$((SECONDS + timeout))
until [ "$(clipboard || true)" = "$text" ]; do
  [ $SECONDS -lt $deadline ] || fail "wl-copy could not put '$text' on the clipboard"
  sleep 0.1
done
pasted() { typed_like "$1" step9-emptied.png; }
# SDL waits only briefly for the other program to send the text, and on a
# busy machine can get nothing: the box stays empty, and a player presses
# again. So does the test, twice at most, saying so.
keys ctrl+v
for try in 1 2 3; do
  deadline=$((SECONDS + 8))
  until shot step9-pasted.png && pasted step9-pasted.png; do
    [ $SECONDS -lt $deadline ] || break
    sleep 0.2
  done
  pasted step9-pasted.png && break
  [ "$try" -lt 3 ] || fail "'$text' pasted with Ctrl+V (nothing arrived in three tries; last screenshot $PWD/step9-pasted.png)"
  echo "Ctrl+V pasted nothing in 8 s (try $try): pressed again"
  keys ctrl+v
done
echo "ok: '$text' pasted with Ctrl+V"
pasted_from wl-copy

focus_chat() {
  click_at $((edit_r - 6)) $(((edit_t + edit_b) / 2))
  mouse move 700 500
  sleep 0.3
}
# The box emptied, then the burst in one wtype call, 5 ms a key.
type_burst() { # KEY...
  local args
  # shellcheck disable=SC2046
  wtype -d 5 $(key_args ctrl+a BackSpace)
  mapfile -t args < <(key_args "$@")
  wtype -d 5 "${args[@]}"
}

# Step 10: bursts at 60 frames a second.
focus_chat
bursts "60 frames a second"

end_demo

# Step 11: the bursts again in a game paced to 10 frames a second. SDL 2.26
# can crash as it connects while keyboards that typed have gone and another
# stays: a fresh long-lived keyboard alone is there when it does.
kill "$keyboard_pid"
wait "$keyboard_pid" 2>/dev/null || true
wtype -s 86400000 x &
keyboard_pid=$!
start_demo ORLITH_FPS=10
mouse move 5 5
wait_for step11-slow-start.png "the GUI is drawn at 10 frames a second" steady
focus_chat
bursts "10 frames a second"
end_demo

echo "screenshots: $PWD/step*.png"
