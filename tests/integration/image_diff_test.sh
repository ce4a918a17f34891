#!/usr/bin/env bash
# image_diff_test.sh IMAGE_DIFF WORKDIR
# The comparison behind the reference test decides pass or fail, so its
# threshold, its tolerance and its refusal of mismatched pictures are pinned
# here on small made-up pictures (1000 pixels: one pixel is 0.1%).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: image_diff_test.sh IMAGE_DIFF WORKDIR" >&2; exit 2; }
image_diff=$1 workdir=$2
convert=/usr/bin/convert
mkdir -p "$workdir"
cd "$workdir"

# picture NAME COLOUR [POINT...]: 40x25 of rgb(100,100,100), POINTs in COLOUR.
picture() {
  local name=$1 colour=$2 draw=()
  shift 2
  for p in "$@"; do draw+=(-draw "point $p"); done
  "$convert" -size 40x25 'xc:rgb(100,100,100)' -fill "$colour" "${draw[@]}" -depth 8 "PNG24:$name"
}
picture base.png black
picture four-off-by-9.png 'rgb(109,100,100)' 0,0 39,0 0,24 39,24
picture six-off-by-9.png 'rgb(100,91,100)' 1,1 2,2 3,3 4,4 5,5 6,6
"$convert" -size 40x25 'xc:rgb(108,92,108)' -depth 8 PNG24:all-off-by-8.png
"$convert" -size 25x40 'xc:rgb(100,100,100)' -depth 8 PNG24:turned.png

failures=0
# expect STATUS OUTPUT-PATTERN ARGS...
expect() {
  local status=$1 pattern=$2 output actual=0
  shift 2
  output=$("$image_diff" "$@" 2>&1 | tr '\n' ' ' | sed 's/ $//'; exit "${PIPESTATUS[0]}") || actual=$?
  if [ "$actual" -eq "$status" ] && grep -qE -- "$pattern" <<<"$output"; then
    echo "ok: $* -> $status: $output"
  else
    echo "FAILED: $* gave $actual (wanted $status, output matching '$pattern'): $output"
    failures=$((failures + 1))
  fi
}

expect 0 '100\.00% of pixels within 8/255'             match base.png base.png d.png
expect 0 '99\.60% .*4 of 1000 differ.*largest difference 9/255, inside x 0-39, y 0-24' \
                                                        match base.png four-off-by-9.png d.png
expect 1 '99\.40% .*FAILED: below the required 99\.50%' match base.png six-off-by-9.png d.png
expect 0 '100\.00% .*largest difference 8/255'         match base.png all-off-by-8.png d.png
expect 1 '0\.00% of pixels within 7/255'               match base.png all-off-by-8.png d.png --tolerance 7
expect 0 '99\.60% .*4 of 1000 differ'                  match base.png four-off-by-9.png d.png --max-differing 4
expect 1 'FAILED: more than 3 pixels differ'           match base.png four-off-by-9.png d.png --max-differing 3
expect 0 '100\.00% '                                   match base.png base.png d.png --max-differing 0
expect 2 'is 40x25 but turned.png is 25x40'            match base.png turned.png d.png
expect 2 'missing.png'                                 match base.png missing.png d.png
expect 0 '^changed 6 1 1 7 7$'                         region base.png six-off-by-9.png 0 0 40 25 --tolerance 8
expect 0 '^changed 2 5 5 7 7$'                         region base.png six-off-by-9.png 5 5 10 10 --tolerance 8
expect 0 '^changed 0 0 0 0 0$'                         region base.png six-off-by-9.png 0 0 40 25
expect 2 'non-negative integers'                       region base.png base.png 0 0 -1 5

# The difference image marks exactly the differing pixels in red.
"$image_diff" match base.png six-off-by-9.png marked.png >/dev/null || true
red=$("$convert" marked.png -fx 'r > 0.5 && g < 0.1 ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:)
if [ "$red" = 6 ]; then echo "ok: the difference image marks 6 pixels"; else
  echo "FAILED: the difference image marks $red pixels, not 6"; failures=$((failures + 1)); fi

[ "$failures" -eq 0 ]
