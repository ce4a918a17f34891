#!/usr/bin/env bash
# repeat_test.sh DEMO PROBE GAME_INPUT WORKDIR
# A scripted run is on the script's clock, so the same script gives the same
# pixels whatever the pacing: the demo (a click into its chat box, typing, a
# wait long enough for the caret to blink) and examples/game_input (the ship
# flown by held arrow keys, whose speed is pixels a second) each run headless
# unpaced, at 30 and at 60 frames a second, and their last frames must be
# byte-identical. The ship must also have gone where the script's time says,
# or the three runs could agree by all standing still.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: repeat_test.sh DEMO PROBE GAME_INPUT WORKDIR" >&2; exit 2; }
demo=$1 probe=$2 game=$3 workdir=$4
datafiles=$(dirname "$demo")/datafiles
frames=70
mkdir -p "$workdir"
cd "$workdir"
rm -f ./*.png ./*.input

"$probe" --datafiles "$datafiles" >probe.txt || { echo "orlith-scene-probe failed" >&2; exit 1; }
centre() { awk -v n="$1" '$1 == n { printf "%d %d", ($2 + $4) / 2, ($3 + $5) / 2 }' probe.txt; }
cat >demo.input <<SCRIPT
frame 2
move $(centre editbox)
frame 3
down left
frame 4
up left
text Tamblin
frame 5
keydown Left Shift
keydown Home
frame 6
keyup Home
keyup Left Shift
SCRIPT
# Right held for frames 2-31 and Down for 32-46: at 200 pixels a second and
# 1/60 s a frame, the ship goes 100 pixels right and 50 down from (400, 450).
cat >game.input <<'SCRIPT'
frame 2
move 700 100
keydown Right
frame 32
keyup Right
keydown Down
frame 47
keyup Down
SCRIPT

run() {  # program, script, fps
  local shot=$PWD/$(basename "$1")-$3.png
  env -u DISPLAY -u WAYLAND_DISPLAY -u ORLITH_STEP SDL_VIDEODRIVER=offscreen ORLITH_FRAMES=$frames \
    ORLITH_FPS="$3" ORLITH_INPUT="$PWD/$2" ORLITH_SCREENSHOT="$shot" "$1" >/dev/null 2>run.log \
    || { echo "$1 failed at ORLITH_FPS=$3:" >&2; cat run.log >&2; exit 1; }
}

failed=0
for program in "$demo" "$game"; do
  script=game.input
  [ "$program" = "$demo" ] && script=demo.input
  name=$(basename "$program")
  for fps in 0 30 60; do run "$program" "$script" "$fps"; done
  for fps in 30 60; do
    if cmp -s "$name-0.png" "$name-$fps.png"; then
      echo "$name: unpaced and $fps frames a second give the same bytes"
    else
      echo "$name: $PWD/$name-0.png and $name-$fps.png differ" >&2
      failed=1
    fi
  done
done

pixel() { convert "$1" -format "%[pixel:p{$2}]" info:; }
shot=$(basename "$game")-0.png
[ "$(pixel "$shot" 500,500)" = "srgba(224,176,64,1)" ] && [ "$(pixel "$shot" 400,450)" = "srgba(32,80,48,1)" ] \
  || { echo "the ship is not 100 pixels right and 50 down of its start in $PWD/$shot" >&2; failed=1; }
exit "$failed"
