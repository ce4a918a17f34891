#!/usr/bin/env bash
# window_test.sh DEMO PROBE IMAGE_DIFF WORKDIR
# Drives orlith-demo in a real X window (run it under with-xvfb.sh) the way a
# person would, with xdotool: opens the combo box's list, picks an item, then
# clicks into the edit box and types a word with non-ASCII letters. After
# each step it waits (polling screenshots, with a timeout) until the right
# part of the window has changed, and keeps the screenshots in WORKDIR.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: window_test.sh DEMO PROBE IMAGE_DIFF WORKDIR" >&2; exit 2; }
demo=$1 probe=$2 image_diff=$3 workdir=$4
[ -n "${DISPLAY:-}" ] || { echo "window_test.sh: needs an X display (run it under with-xvfb.sh)" >&2; exit 2; }
datafiles=$(dirname "$demo")/datafiles
title='Orlith Game Engine - Tamblin'
item='Combobox Item 3'
text='Grüße'
timeout=${ORLITH_WINDOW_TEST_TIMEOUT:-30}

mkdir -p "$workdir"
cd "$workdir"
rm -f step*.png probe.txt orlith-demo.log

fail() {
  echo "FAILED: $*" >&2
  if [ -s orlith-demo.log ]; then echo "--- orlith-demo output:" >&2; cat orlith-demo.log >&2; fi
  exit 1
}

# Where the widgets are, from the same layout on CEGUI's Null renderer.
"$probe" --datafiles "$datafiles" --item "$item" --text "$text" >probe.txt ||
  fail "orlith-scene-probe could not lay out the scene"
cat probe.txt
rect() { # NAME -> "LEFT TOP RIGHT BOTTOM"
  local r
  r=$(awk -v n="$1" '$1 == n { print $2, $3, $4, $5 }' probe.txt)
  [ -n "$r" ] || fail "orlith-scene-probe gave no $1"
  echo "$r"
}
read -r button_l button_t button_r button_b <<<"$(rect combobox-button)"
read -r field_l field_t field_r field_b <<<"$(rect combobox-editbox)"
read -r list_l list_t list_r list_b <<<"$(rect combobox-list)"
read -r item_l item_t item_r item_b <<<"$(rect combobox-item)"
read -r edit_l edit_t edit_r edit_b <<<"$(rect editbox)"
text_width=$(awk '$1 == "text-width" { print $NF }' probe.txt)

# The pixels of one rectangle that differ between two screenshots:
# "COUNT LEFT TOP RIGHT BOTTOM".
changed() { # BEFORE AFTER L T R B
  "$image_diff" region "$1" "$2" "$3" "$4" $(($5 - $3)) $(($6 - $4)) | awk '{ print $2, $3, $4, $5, $6 }'
}

# A German keyboard, so that the word's letters are all on keys of the
# server's keymap. A letter missing from the keymap makes xdotool bind it to
# a spare key code for a moment and restore the keymap straight after the
# key's release; SDL looks the key code up (Xutf8LookupString) only when it
# reads the event, at the start of the demo's next frame, by which time the
# code may mean nothing again and the letter is lost.
setxkbmap -layout de || fail "setxkbmap cannot load the German layout (xkb-data)"

"$demo" >orlith-demo.log 2>&1 &
demo_pid=$!
trap 'kill "$demo_pid" 2>/dev/null || true; wait "$demo_pid" 2>/dev/null || true' EXIT

wid=$(timeout "$timeout" xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1) ||
  fail "no visible window titled '$title' within ${timeout}s"
echo "window $wid: $(xdotool getwindowgeometry "$wid" | tr '\n' ' ')"
timeout "$timeout" xdotool windowfocus --sync "$wid" || fail "the window did not take the keyboard focus"

shot() { import -window "$wid" "$1" 2>/dev/null; }

# Polls screenshots into FILE until CHECK (a function taking FILE) passes.
wait_for() { # FILE DESCRIPTION CHECK
  local file=$1 what=$2 check=$3 deadline=$((SECONDS + timeout))
  while :; do
    if kill -0 "$demo_pid" 2>/dev/null && shot "$file" && "$check" "$file"; then
      echo "ok: $what"
      return 0
    fi
    kill -0 "$demo_pid" 2>/dev/null || fail "orlith-demo ended while waiting for: $what"
    [ $SECONDS -lt $deadline ] || fail "$what (no such change within ${timeout}s; last screenshot $PWD/$file)"
    sleep 0.2
  done
}

# Step 0: the GUI is drawn and at rest (two screenshots in a row agree).
steady() {
  local previous=${1%.png}.previous.png count
  if [ -f "$previous" ]; then
    read -r count _ <<<"$(changed "$previous" "$1" 0 0 800 600)"
    if [ "$count" -eq 0 ] && [ "$(/usr/bin/convert "$1" -format '%[fx:maxima]' info:)" != 0 ]; then
      rm -f "$previous"
      return 0
    fi
  fi
  cp "$1" "$previous"
  return 1
}
xdotool mousemove --window "$wid" 5 5
wait_for step0-start.png "the GUI is drawn" steady

# Step 1: a click on the drop-down button opens the list below the field.
list_opened() {
  local count
  read -r count _ <<<"$(changed step0-start.png "$1" "$list_l" "$list_t" "$list_r" "$list_b")"
  [ "$count" -gt $(((list_r - list_l) * (list_b - list_t) / 10)) ]
}
xdotool mousemove --window "$wid" $(((button_l + button_r) / 2)) $(((button_t + button_b) / 2)) click 1
wait_for step1-list-open.png "the combo box's list opened" list_opened

# Step 2: a click on the item closes the list and shows the item's text in
# the field: the field changes over about the width of the text, and the list
# area is back to what it was (but for the mouse cursor over it).
item_picked() {
  local count l t r b rest
  read -r count l t r b <<<"$(changed step1-list-open.png "$1" "$field_l" "$field_t" "$field_r" "$field_b")"
  [ "$count" -gt 20 ] || return 1
  read -r rest _ <<<"$(changed step0-start.png "$1" "$list_l" "$list_t" "$list_r" "$list_b")"
  [ "$rest" -lt $(((list_r - list_l) * (list_b - list_t) / 50)) ]
}
xdotool mousemove --window "$wid" $(((item_l + item_r) / 2)) $(((item_t + item_b) / 2)) click 1
wait_for step2-item-picked.png "'$item' is shown in the combo box" item_picked

# Step 3: a click at the right end of the edit box puts the caret after its
# text; the mouse then leaves so its cursor does not cover the text.
xdotool mousemove --window "$wid" $((edit_r - 6)) $(((edit_t + edit_b) / 2)) click 1
xdotool mousemove --window "$wid" 5 5
rm -f step3-editbox-focused.previous.png
wait_for step3-editbox-focused.png "the edit box is focused and at rest" steady

# Step 4: the word typed in one go, at xdotool's default 12 ms a key, faster
# than the demo's 60 frames a second, so some frames carry two letters and
# all of them must arrive. At the end the changed part of the edit box must be
# as wide as the whole word, which it is not when any letter is lost.
typed() {
  local count l t r b
  read -r count l t r b <<<"$(changed step3-editbox-focused.png "$1" "$edit_l" "$edit_t" "$edit_r" "$edit_b")"
  typed_width=$((r - l))
  [ "$count" -gt 0 ] && [ "$typed_width" -ge $((text_width - 2)) ]
}
type_text() {
  # xdotool reads its argument as UTF-8.
  local -x LC_ALL=C.UTF-8
  xdotool type "$text"
}
typed_width=0
type_text
wait_for step4-typed.png "'$text' typed into the edit box" typed
echo "typed text: $typed_width pixels wide changed, '$text' is $text_width pixels in the edit box's font"

# Step 5: the demo ends as when its window is closed (SDL turns SIGTERM into
# the same quit event) and shuts down cleanly: status 0, and under the
# sanitizers no report.
kill -TERM "$demo_pid"
deadline=$((SECONDS + timeout))
while kill -0 "$demo_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
kill -0 "$demo_pid" 2>/dev/null && fail "orlith-demo did not end within ${timeout}s of being asked to quit"
status=0
wait "$demo_pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "orlith-demo ended with status $status"
echo "ok: orlith-demo ended cleanly"

echo "screenshots: $PWD/step*.png"
