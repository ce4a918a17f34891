#!/usr/bin/env bash
# window_test.sh DEMO PROBE IMAGE_DIFF REFERENCE WORKDIR
# Drives orlith-demo in a real X window (run it under with-xvfb.sh) the way a
# person would, with xdotool and xclip:
#   - resizes the window to 1024x768, where it must look as CEGUI's own
#     OpenGL3 renderer draws the scene at that size, and back to 800x600;
#   - opens the combo box's list and picks an item;
#   - clicks into the chat box and types a word with non-ASCII letters;
#   - copies it out with Ctrl+C (xclip must print it);
#   - holds BackSpace for 1.5 s, which must delete more than 5 characters;
#   - pastes a word that xclip put on the clipboard with Ctrl+V;
#   - closes a window with its close button and brings it back;
#   - types bursts of keys 5 ms apart, faster than a frame, five times each,
#     at the demo's 60 frames a second and again paced to 10: every key
#     must count, in its order;
#   - Ctrl+A, Ctrl+BackSpace, Tab, Escape and the middle click's primary
#     selection in the chat box;
#   - drags a window by its title bar out past the window's edge;
#   - starts with the pointer outside: no pointer may be drawn until it enters.
# After each step it waits (polling screenshots, with a timeout) until the
# right part of the window has changed, and keeps the screenshots in WORKDIR.
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: window_test.sh DEMO PROBE IMAGE_DIFF REFERENCE WORKDIR" >&2; exit 2; }
demo=$1 probe=$2 image_diff=$3 reference=$4 workdir=$5
[ -n "${DISPLAY:-}" ] || { echo "window_test.sh: needs an X display (run it under with-xvfb.sh)" >&2; exit 2; }
# The scene, where its widgets are, and the checks both window tests make.
# shellcheck source=demo_window.sh
source "$(dirname "$0")/demo_window.sh"
# xdotool reads its text as UTF-8. (The demo keeps the locale it is given.)
type_text() { LC_ALL=C.UTF-8 xdotool type "$1"; }

xclip_pid=

cat probe.txt
read -r win1_l win1_t win1_r win1_b <<<"$(rect window1)"
read -r close_l close_t close_r close_b <<<"$(rect window1-close)"
read -r reopen_l reopen_t reopen_r reopen_b <<<"$(rect reopen)"

size_of() { /usr/bin/identify -format '%w %h' "$1"; }

# A German keyboard, so that the word's letters are all on keys of the
# server's keymap. A letter missing from the keymap makes xdotool bind it to
# a spare key code for a moment and restore the keymap straight after the
# key's release; SDL looks the key code up (Xutf8LookupString) only when it
# reads the event, at the start of the demo's next frame, by which time the
# code may mean nothing again and the letter is lost.
setxkbmap -layout de || fail "setxkbmap cannot load the German layout (xkb-data)"

# The pointer waits outside where the window will be.
xdotool mousemove 1000 700

demo_pid=
cleanup() {
  [ -z "$xclip_pid" ] || kill "$xclip_pid" 2>/dev/null || true
  [ -z "$demo_pid" ] || kill "$demo_pid" 2>/dev/null || true
  [ -z "$demo_pid" ] || wait "$demo_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Starts the demo (with these settings, e.g. ORLITH_FPS=10) and waits for its
# window, which takes the keyboard.
start_demo() { # [VAR=VALUE...]
  env "$@" "$demo" >orlith-demo.log 2>&1 &
  demo_pid=$!
  wid=$(timeout "$timeout" xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1) ||
    fail "no visible window titled '$title' within ${timeout}s"
  echo "window $wid: $(xdotool getwindowgeometry "$wid" | tr '\n' ' ')"
  timeout "$timeout" xdotool windowfocus --sync "$wid" || fail "the window did not take the keyboard focus"
}
start_demo

shot() { import -window "$wid" "$1" 2>/dev/null; }

# The GUI is drawn and at rest: two screenshots in a row agree.
steady() {
  local previous=${1%.png}.previous.png count w h
  if [ -f "$previous" ] && [ "$(size_of "$previous")" = "$(size_of "$1")" ]; then
    read -r w h <<<"$(size_of "$1")"
    read -r count _ <<<"$(changed "$previous" "$1" 0 0 "$w" "$h")"
    if [ "$count" -eq 0 ] && [ "$(/usr/bin/convert "$1" -format '%[fx:maxima]' info:)" != 0 ]; then
      rm -f "$previous"
      return 0
    fi
  fi
  cp "$1" "$previous"
  return 1
}
settle() { # FILE DESCRIPTION: a fresh steady screenshot
  rm -f "${1%.png}.previous.png"
  wait_for "$1" "$2" steady
}

# Key presses one after another, as a person makes them: a chord such as
# ctrl+c is one press, and the next waits a moment.
keys() {
  local k
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.15
  done
}

# What the clipboard holds, asked as another program asks for it.
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
wait_for_clipboard() { # EXPECTED DESCRIPTION
  local deadline=$((SECONDS + timeout)) got
  while :; do
    got=$(clipboard || true)
    if [ "$got" = "$1" ]; then
      echo "ok: $2 (xclip prints '$got')"
      return 0
    fi
    [ $SECONDS -lt $deadline ] || fail "$2: xclip printed '$got', not '$1'"
    sleep 0.2
  done
}
# Selects all of the focused edit box, copies it with Ctrl+C and prints what
# xclip then reads. Meanwhile xclip holds a marker on the clipboard and lets
# go the moment another program takes it over: that is the demo's copy.
copy_all() {
  local marker=$'\001marker\001' holder deadline
  printf '%s' "$marker" | xclip -i -selection clipboard -quiet >/dev/null 2>&1 &
  holder=$!
  deadline=$((SECONDS + timeout))
  until [ "$(clipboard || true)" = "$marker" ]; do
    [ $SECONDS -lt $deadline ] || fail "xclip could not take the clipboard"
    sleep 0.1
  done
  keys Home shift+End ctrl+c
  while kill -0 "$holder" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || { kill "$holder"; fail "Ctrl+C did not take the clipboard"; }
    sleep 0.1
  done
  wait "$holder" 2>/dev/null || true
  clipboard
}

# Step 0: the GUI is drawn and at rest. The window goes to the screen's
# corner first, so that at 1024x768 it still fits on the 1024x768 screen.
# With the pointer still outside, the window shows no pointer of its own; the
# corner where CEGUI's would stand is as it is once the pointer is in, on the
# background further off (where CEGUI's pointer then shows).
xdotool windowmove --sync "$wid" 0 0
wait_for step0-outside.png "the GUI is drawn with the pointer outside" steady
xdotool mousemove --window "$wid" 700 500
wait_for step0-inside.png "the GUI is drawn with the pointer inside" steady
read -r corner _ <<<"$(changed step0-outside.png step0-inside.png 0 0 32 32)"
[ "$corner" -eq 0 ] || fail "with the pointer outside, $corner pixels of the corner differ: a pointer at (0, 0)"
read -r arrow _ <<<"$(changed step0-outside.png step0-inside.png 700 500 716 524)"
[ "$arrow" -gt 20 ] || fail "CEGUI's pointer does not show where the pointer entered"
echo "ok: no pointer drawn until the pointer entered ($arrow pixels of it at (700, 500) then)"
xdotool mousemove --window "$wid" 5 5
wait_for step0-start.png "the GUI is drawn" steady

# Step 1: the window resized by the player. The background and the layout
# must fill the new size exactly as CEGUI's own OpenGL3 renderer draws the
# scene when it starts at that size: no stretched, stale or missing pixels.
resized_to() { # W H FILE
  [ "$(size_of "$3")" = "$1 $2" ] && steady "$3"
}
at_1024() { resized_to 1024 768 "$1"; }
xdotool windowsize "$wid" 1024 768
wait_for step1-resized.png "the window is 1024x768 and at rest" at_1024
printf 'move 5 5\n' >pointer.input
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$reference" --datafiles "$datafiles" --out "$PWD/reference-1024x768.png" --size 1024x768 \
  --frames 10 --delta 0.0166667 --input "$PWD/pointer.input" >reference.log 2>&1 ||
  fail "orlith-reference failed: $(cat reference.log)"
# Its window took the keyboard focus, and with no window manager nothing
# gives it back when it closes.
timeout "$timeout" xdotool windowfocus --sync "$wid" || fail "the window did not take the keyboard focus back"
"$image_diff" match reference-1024x768.png step1-resized.png step1-difference.png \
  --tolerance 8 --min-percent 99.5 ||
  fail "at 1024x768 the window differs from CEGUI's own renderer (see $PWD/step1-difference.png)"
echo "ok: at 1024x768 the window shows what CEGUI's own renderer draws at that size"

# Step 2: back to 800x600, the window is as it was at the start.
at_800() { resized_to 800 600 "$1"; }
xdotool windowsize "$wid" 800 600
wait_for step2-restored.png "the window is 800x600 again and at rest" at_800
"$image_diff" match step0-start.png step2-restored.png step2-difference.png \
  --tolerance 8 --min-percent 99.5 ||
  fail "back at 800x600 the window differs from the start (see $PWD/step2-difference.png)"

# Step 3: a click on the drop-down button opens the list below the field.
xdotool mousemove --window "$wid" $(((button_l + button_r) / 2)) $(((button_t + button_b) / 2)) click 1
wait_for step3-list-open.png "the combo box's list opened" list_opened

# Step 4: a click on the item closes the list and shows the item's text in
# the field: the field changes over about the width of the text, and the list
# area is back to what it was (but for the mouse cursor over it).
xdotool mousemove --window "$wid" $(((item_l + item_r) / 2)) $(((item_t + item_b) / 2)) click 1
wait_for step4-item-picked.png "'$item' is shown in the combo box" item_picked

# Step 5: a click into the chat box focuses it (its hint goes); the mouse
# then leaves so its cursor does not cover the text.
xdotool mousemove --window "$wid" $((edit_r - 6)) $(((edit_t + edit_b) / 2)) click 1
xdotool mousemove --window "$wid" 5 5
settle step5-editbox-focused.png "the chat box is focused and at rest"

# Step 6: the word typed in one go, at xdotool's default 12 ms a key, faster
# than the demo's 60 frames a second, so some frames carry two letters and
# all of them must arrive. At the end the changed part of the edit box must be
# as wide as the whole word, which it is not when any letter is lost.
typed() { typed_like "$1" step5-editbox-focused.png; }
typed_width=0
type_text "$text"
wait_for step6-typed.png "'$text' typed into the chat box" typed
echo "typed text: $typed_width pixels wide changed, '$text' is $text_width pixels in the edit box's font"

# Step 7: Ctrl+C copies the selected word out to other programs.
copied=$(copy_all)
[ "$copied" = "$text" ] || fail "Ctrl+C gave xclip '$copied', not '$text'"
echo "ok: '$text' copied out with Ctrl+C is what xclip prints"

# Step 8: BackSpace held for 1.5 s repeats as in any text field: at the X
# server's auto-repeat (660 ms, then 25 a second) it deletes about 23
# characters; more than 5 is required.
keys End
type_text "$tail_text"
settle step8-long-text.png "the long text is typed and at rest"
xdotool keydown BackSpace
sleep 1.5
xdotool keyup BackSpace
settle step8-backspace-held.png "BackSpace was held and the text is at rest"
backspace_held_deleted

# Step 9: the word another program put on the clipboard pastes in with
# Ctrl+V into the emptied box; a '!' typed after it shows the box holds it.
keys Home shift+End Delete
settle step9-emptied.png "the chat box is empty"
printf '%s' "$text" | xclip -i -selection clipboard -quiet 2>/dev/null &
xclip_pid=$!
wait_for_clipboard "$text" "xclip holds '$text'"
pasted() { typed_like "$1" step9-emptied.png; }
keys ctrl+v
wait_for step9-pasted.png "'$text' pasted with Ctrl+V" pasted
kill "$xclip_pid" 2>/dev/null || true
wait "$xclip_pid" 2>/dev/null || true
xclip_pid=
pasted_from xclip

# Step 10: the close button of the first window hides it, and the Reopen
# button appears; Reopen brings the window back.
settle step10-before-close.png "the GUI is at rest"
closed() {
  local count reopen
  read -r count _ <<<"$(changed step10-before-close.png "$1" "$win1_l" "$win1_t" "$win1_r" "$win1_b")"
  read -r reopen _ <<<"$(changed step10-before-close.png "$1" "$reopen_l" "$reopen_t" "$reopen_r" "$reopen_b")"
  [ "$count" -gt $(((win1_r - win1_l) * (win1_b - win1_t) / 2)) ] &&
    [ "$reopen" -gt $(((reopen_r - reopen_l) * (reopen_b - reopen_t) / 4)) ]
}
xdotool mousemove --window "$wid" $(((close_l + close_r) / 2)) $(((close_t + close_b) / 2)) click 1
xdotool mousemove --window "$wid" 5 5
wait_for step10-window-closed.png "the close button hid 'Game Settings' and Reopen is shown" closed
reopened() {
  local count
  read -r count _ <<<"$(changed step10-before-close.png "$1" "$win1_l" "$win1_t" "$win1_r" "$win1_b")"
  [ "$count" -lt $(((win1_r - win1_l) * (win1_b - win1_t) / 100)) ] && steady "$1"
}
xdotool mousemove --window "$wid" $(((reopen_l + reopen_r) / 2)) $(((reopen_t + reopen_b) / 2)) click 1
xdotool mousemove --window "$wid" 5 5
wait_for step11-reopened.png "Reopen brought 'Game Settings' back" reopened

# Step 12: a window dragged by its title bar out past the window's right
# edge follows to the edge and stays where the button is released: the
# button is not stuck (moving back leaves it there).
settle step12-before-drag.png "the GUI is at rest"
read -r title_x title_y <<<"$(((win1_l + win1_r) / 2)) $((win1_t + 10))"
xdotool mousemove --window "$wid" "$title_x" "$title_y" mousedown 1
sleep 0.3
xdotool mousemove --window "$wid" $((title_x + 200)) $((title_y + 100))
sleep 0.3
xdotool mousemove --window "$wid" 980 $((title_y + 250))
sleep 0.5
xdotool mouseup 1
moved() {
  local count
  read -r count _ <<<"$(changed step12-before-drag.png "$1" "$win1_l" "$win1_t" "$win1_r" "$win1_b")"
  [ "$count" -gt $(((win1_r - win1_l) * (win1_b - win1_t) / 2)) ] && steady "$1"
}
wait_for step12-dragged.png "'Game Settings' followed the drag out of the window" moved
xdotool mousemove --window "$wid" 400 590
sleep 0.5
settle step12-after-drag.png "the GUI is at rest after the drag"
read -r right _ <<<"$(changed step12-dragged.png step12-after-drag.png 600 0 800 600)"
[ "$right" -lt 200 ] || fail "after the release the window still moved ($right pixels at the right edge changed)"
echo "ok: the drag went on outside the window and ended where the button was released"

# The chat box's text, as Ctrl+C gives it to other programs.
chat_text() { copy_all; }
focus_chat() {
  xdotool mousemove --window "$wid" $((edit_r - 6)) $(((edit_t + edit_b) / 2)) click 1
  xdotool mousemove --window "$wid" 700 500
  sleep 0.3
}
# The box emptied, then the burst typed 5 ms a key.
type_burst() { # KEY...
  xdotool key --delay 5 ctrl+a BackSpace
  xdotool key --delay 5 "$@"
}

# Step 13: bursts at 60 frames a second.
focus_chat
bursts "60 frames a second"

# Step 14: what players expect of a text field.
xdotool key --delay 5 ctrl+a BackSpace
type_text 'hello world'
xdotool key ctrl+a
type_text 'x'
[ "$(chat_text)" = x ] || fail "Ctrl+A and 'x' did not leave 'x'"
echo "ok: Ctrl+A selects all"
xdotool key --delay 5 ctrl+a BackSpace
type_text 'hello big world'
xdotool key End ctrl+BackSpace
[ "$(chat_text)" = 'hello big ' ] || fail "Ctrl+BackSpace did not delete one word"
echo "ok: Ctrl+BackSpace deletes a word"
xdotool key --delay 5 ctrl+a BackSpace
type_text keep
xdotool key Tab
type_text q
xdotool key shift+Tab
[ "$(chat_text)" = keep ] || fail "after Tab, typing still reached the chat box"
echo "ok: Tab moves the focus on (to Send), Shift+Tab back"
xdotool key Escape
type_text q
focus_chat
[ "$(chat_text)" = keep ] || fail "after Escape, typing still reached the chat box"
echo "ok: Escape leaves the chat box"
# The middle button pastes what another program selected, as one line, where
# it is clicked; what is selected in the box becomes the primary selection.
xdotool key --delay 5 ctrl+a BackSpace
printf 'selected\nelsewhere' | xclip -i -selection primary -quiet 2>/dev/null &
xclip_pid=$!
deadline=$((SECONDS + timeout))
until [ "$(timeout 5 xclip -o -selection primary 2>/dev/null || true)" = $'selected\nelsewhere' ]; do
  [ $SECONDS -lt $deadline ] || fail "xclip could not take the primary selection"
  sleep 0.1
done
xdotool mousemove --window "$wid" $((edit_l + 20)) $(((edit_t + edit_b) / 2)) click 2
xdotool mousemove --window "$wid" 700 500
sleep 0.3
[ "$(chat_text)" = 'selected elsewhere' ] || fail "the middle click pasted '$(chat_text)', not 'selected elsewhere'"
kill "$xclip_pid" 2>/dev/null || true
wait "$xclip_pid" 2>/dev/null || true
xclip_pid=
xdotool key End shift+ctrl+Left
deadline=$((SECONDS + timeout))
until [ "$(timeout 5 xclip -o -selection primary 2>/dev/null || true)" = elsewhere ]; do
  [ $SECONDS -lt $deadline ] || fail "selecting 'elsewhere' did not make it the primary selection"
  sleep 0.2
done
echo "ok: the middle click pastes the primary selection as one line; a selection becomes it"

# Ends the demo with SIGTERM: it must shut down cleanly, with status 143
# (128 + the signal) and the engine's one line, and under the sanitizers
# with no report.
end_demo

# Step 15: the bursts again, in a slow game paced to 10 frames a second,
# where each burst falls into one or two frames.
start_demo ORLITH_FPS=10
xdotool windowmove --sync "$wid" 0 0
xdotool mousemove --window "$wid" 5 5
wait_for step15-slow-start.png "the GUI is drawn at 10 frames a second" steady
focus_chat
bursts "10 frames a second"
end_demo
trap - EXIT

echo "screenshots: $PWD/step*.png"
