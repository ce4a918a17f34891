# demo_window.sh - sourced by window_test.sh (X11) and wayland_window_test.sh:
# what both real-window tests of orlith-demo share, the scene, where its
# widgets are, and the checks on screenshots. The caller sets demo, probe,
# image_diff and workdir, and defines shot FILE (a screenshot of the window),
# keys KEY... (pressed one after another), copy_all (the chat box's text as
# Ctrl+C gives it to other programs), type_burst KEYS (the box emptied, then
# the keys typed 5 ms apart) and demo_pid once the demo runs.
# shellcheck shell=bash disable=SC2034,SC2154 # set here for the caller, or by it

datafiles=$(dirname "$demo")/datafiles
title='Orlith Game Engine - Tamblin'
item='Combobox Item 3'
text='Grüße'
tail_text=' abcdefghijklmnopqrstuvwxyz'
timeout=${ORLITH_WINDOW_TEST_TIMEOUT:-30}
chars() { printf '%s' "$1" | LC_ALL=C.UTF-8 wc -m; }

mkdir -p "$workdir"
cd "$workdir" || exit 1
rm -f step*.png reference-*.png probe.txt orlith-demo.log

fail() {
  echo "FAILED: $*" >&2
  if [ -s orlith-demo.log ]; then echo "--- orlith-demo output:" >&2; cat orlith-demo.log >&2; fi
  exit 1
}

# Where the widgets are, from the same layout on CEGUI's Null renderer.
"$probe" --datafiles "$datafiles" --item "$item" --text "$text" >probe.txt ||
  fail "orlith-scene-probe could not lay out the scene"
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

# Checks on a screenshot FILE, against those taken before.
list_opened() {
  local count
  read -r count _ <<<"$(changed step0-start.png "$1" "$list_l" "$list_t" "$list_r" "$list_b")"
  [ "$count" -gt $(((list_r - list_l) * (list_b - list_t) / 10)) ]
}
item_picked() {
  local count rest
  read -r count _ <<<"$(changed step3-list-open.png "$1" "$field_l" "$field_t" "$field_r" "$field_b")"
  [ "$count" -gt 20 ] || return 1
  read -r rest _ <<<"$(changed step0-start.png "$1" "$list_l" "$list_t" "$list_r" "$list_b")"
  [ "$rest" -lt $(((list_r - list_l) * (list_b - list_t) / 50)) ]
}
typed_like() { # FILE BEFORE: the edit box shows the word, as wide as it is
  local count l t r b
  read -r count l t r b <<<"$(changed "$2" "$1" "$edit_l" "$edit_t" "$edit_r" "$edit_b")"
  typed_width=$((r - l))
  [ "$count" -gt 0 ] && [ "$typed_width" -ge $((text_width - 2)) ]
}

# After BackSpace was held at the end of the long text: the box holds a
# start of it, more than 5 characters shorter.
backspace_held_deleted() {
  local full=$text$tail_text left deleted
  left=$(copy_all)
  [ "${full#"$left"}" != "$full" ] || [ -z "$left" ] ||
    fail "after BackSpace the box holds '$left', which does not begin '$full'"
  deleted=$(($(chars "$full") - $(chars "$left")))
  [ "$deleted" -gt 5 ] || fail "holding BackSpace for 1.5 s deleted $deleted characters ('$left' is left)"
  echo "ok: holding BackSpace for 1.5 s deleted $deleted of $(chars "$full") characters ('$left' is left)"
}

# After Ctrl+V: a '!' typed at the end shows that the box holds the word
# that PROGRAM put on the clipboard.
pasted_from() { # PROGRAM
  local pasted_text
  keys End exclam
  pasted_text=$(copy_all)
  [ "$pasted_text" = "$text!" ] || fail "after Ctrl+V and '!' the box holds '$pasted_text', not '$text!'"
  echo "ok: '$text' from $1 pasted in with Ctrl+V"
}

# Each burst typed five times in a row into the emptied box (type_burst),
# at the frame rate RATE names.
bursts() { # RATE
  local burst expected got i
  while IFS='|' read -r burst expected; do
    for i in 1 2 3 4 5; do
      # shellcheck disable=SC2086 # the burst is a list of key names
      type_burst $burst
      got=$(copy_all)
      [ "$got" = "$expected" ] || fail "at $1: '$burst' typed 5 ms apart left '$got', not '$expected' (try $i)"
    done
    echo "ok: at $1, '$burst' typed 5 ms apart left '$expected', five times in a row"
  done <<'BURSTS'
a b BackSpace c Left x|axc
h e l l o BackSpace BackSpace BackSpace|he
a b c shift+Home BackSpace z|z
a b c d e f g h i j k l BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace|ab
BURSTS
}

# SIGTERM ends the demo with the engine's one line and status 143.
end_demo() {
  kill -TERM "$demo_pid"
  deadline=$((SECONDS + timeout))
  while kill -0 "$demo_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  kill -0 "$demo_pid" 2>/dev/null && fail "orlith-demo did not end within ${timeout}s of being asked to quit"
  status=0
  wait "$demo_pid" || status=$?
  demo_pid=
  [ "$status" -eq 143 ] || fail "orlith-demo ended with status $status, not 143"
  [ "$(cat orlith-demo.log)" = "orlith: System_Start: the run was ended by SIGTERM" ] ||
    fail "orlith-demo did not say that SIGTERM ended it, and that alone"
  echo "ok: orlith-demo ended cleanly on SIGTERM"
}
