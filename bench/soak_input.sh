#!/usr/bin/env bash
# soak_input.sh FRAMES BUILD - writes to stdout an input script for the demo
# (ORLITH_INPUT) of FRAMES frames that plays, over and over, what a player
# does: drags the first window by its title bar and back, opens the combo
# box's list, scrolls it, picks an item, clicks into the edit box, types and
# deletes, and clicks the empty sky. The positions come from BUILD's
# orlith-scene-probe on BUILD's demo data, so the script follows the layout.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: soak_input.sh FRAMES BUILD" >&2; exit 2; }
frames=$1 build=$(realpath "$2")
# The probe writes CEGUI's log where it runs: in a directory of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
probe=$work/probe.txt
(cd "$work" && "$build/tests/integration/orlith-scene-probe" \
  --datafiles "$build/demo/datafiles" >"$probe" 2>/dev/null) ||
  { echo "soak_input.sh: orlith-scene-probe failed" >&2; exit 1; }
centre() { awk -v n="$1" '$1 == n { printf "%d %d", ($2 + $4) / 2, ($3 + $5) / 2 }' "$probe"; }
edge() { awk -v n="$1" -v i="$2" '$1 == n { print $i }' "$probe"; }
for name in window1 combobox-button combobox-item editbox; do
  [ -n "$(edge "$name" 2)" ] || { echo "soak_input.sh: the probe found no '$name'" >&2; exit 1; }
done

# The first window's title bar, left of its close button.
title_x=$(( ($(edge window1 2) + $(edge window1-close 2)) / 2 ))
title_y=$(( $(edge window1 3) + 10 ))
read -r button_x button_y <<<"$(centre combobox-button)"
read -r item_x item_y <<<"$(centre combobox-item)"
read -r edit_x edit_y <<<"$(centre editbox)"
sky_x=$(( $(edge combobox-editbox 2) + 40 )) sky_y=$(( $(edge reopen 3) - 30 ))

echo "# soak: $frames frames of dragging, the combo list, scrolling and typing"
cycle=120
for (( base = 1; base + cycle <= frames; base += cycle )); do
  f=$base
  step() { f=$((base + $1)); echo "frame $f"; }
  # drag the window 60 pixels right and 40 down, then back
  step 0;  echo "move $title_x $title_y"
  step 2;  echo "down left"
  for i in 1 2 3 4 5 6; do step $((2 + i * 2)); echo "move $((title_x + i * 10)) $((title_y + i * 7))"; done
  step 16; echo "up left"
  step 18; echo "down left"
  for i in 5 4 3 2 1 0; do step $((30 - i * 2)); echo "move $((title_x + i * 10)) $((title_y + i * 7))"; done
  step 32; echo "up left"
  # open the combo list, scroll it, pick an item
  step 40; echo "move $button_x $button_y"
  step 42; echo "down left"
  step 44; echo "up left"
  step 50; echo "move $item_x $item_y"
  step 52; echo "wheel -1"
  step 56; echo "wheel 1"
  step 60; echo "down left"
  step 62; echo "up left"
  # type into the edit box and take it back
  step 70; echo "move $edit_x $edit_y"
  step 72; echo "down left"
  step 74; echo "up left"
  step 76; echo "text soak test"
  for i in $(seq 0 8); do step $((78 + i * 2)); echo "keydown Backspace"; echo "keyup Backspace"; done
  # and click the empty sky
  step 100; echo "move $sky_x $sky_y"
  step 102; echo "down left"
  step 104; echo "up left"
done
echo "frame $frames"
