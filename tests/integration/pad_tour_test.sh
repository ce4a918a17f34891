#!/usr/bin/env bash
# pad_tour_test.sh DEMO PROBE IMAGE_DIFF WORKDIR
# The demo driven by nothing but a game controller's script lines
# (examples/pad_tour.input), headless: its last frame against the
# same frames without input must show the Hard radio button chosen, the
# volume's thumb moved, the combo box showing its pick, the focus ring on
# Send, and the chat box as it was (entered and left again: no caret, the
# hint back). Nothing but the screenshot's line may reach stderr. With
# PAD_TOUR_WINDOW=1 (under with-xvfb.sh) both runs are in a real window.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: pad_tour_test.sh DEMO PROBE IMAGE_DIFF WORKDIR" >&2; exit 2; }
demo=$1 probe=$2 image_diff=$3 workdir=$4
here=$(cd "$(dirname "$0")" && pwd)
datafiles=$(dirname "$demo")/datafiles
mkdir -p "$workdir"
cd "$workdir"
rm -f ./*.png ./*.log

"$probe" --datafiles "$datafiles" >probe.txt || { echo "orlith-scene-probe failed" >&2; exit 1; }
rect() { awk -v n="$1" '$1 == n { printf "%d %d %d %d", $2, $3, $4 - $2, $5 - $3 }' probe.txt; }

where=(-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen)
if [ "${PAD_TOUR_WINDOW:-}" = 1 ]; then
  [ -n "${DISPLAY:-}" ] || { echo "pad_tour_test.sh: PAD_TOUR_WINDOW=1 needs an X display" >&2; exit 2; }
  where=(-u SDL_VIDEODRIVER)
fi
run() {  # name, then the environment's extra settings
  local name=$1
  shift
  env "${where[@]}" ORLITH_FRAMES=60 \
    ORLITH_SCREENSHOT="$PWD/$name.png" "$@" "$demo" >/dev/null 2>"$name.log" \
    || { echo "the demo failed ($name):" >&2; cat "$name.log" >&2; exit 1; }
}
run still
run tour ORLITH_INPUT="$here/../../examples/pad_tour.input"
said=$(grep -v '^orlith: screenshot written to ' tour.log || true)
[ -z "$said" ] || { echo "the tour said more than the screenshot's line:" >&2; echo "$said" >&2; exit 1; }

failed=0
changed() { "$image_diff" region still.png tour.png "$@" | awk '{ print $2 }'; }
expect() {  # what, "changed" or "kept", X Y W H
  local what=$1 want=$2 count
  shift 2
  count=$(changed "$@")
  if { [ "$want" = changed ] && [ "$count" -gt 0 ]; } || { [ "$want" = kept ] && [ "$count" -eq 0 ]; }; then
    echo "$what: $want ($count pixels differ)"
  else
    echo "$what: expected $want, $count pixels differ ($PWD/still.png, tour.png)" >&2
    failed=1
  fi
}
# The layout at its 800x600: the radio buttons' row, the volume's track,
# Send; the combo box and the chat box as the probe places them.
expect "the Hard radio button" changed 200 144 60 16
expect "the volume's thumb" changed 40 222 236 20
expect "the combo box's text" changed $(rect combobox-editbox)
expect "the ring around Send" changed 352 516 92 40
expect "the chat box, left again" kept $(rect editbox)
exit "$failed"
