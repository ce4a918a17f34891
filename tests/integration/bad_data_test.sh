#!/usr/bin/env bash
# bad_data_test.sh DEMO WORKDIR
# Runs the real demo headless once per damaged data file: each file the demo
# reads missing, empty, cut in half or replaced by random bytes, and data
# files whose XML is well formed but says the wrong thing. Every run must end
# within a minute with exactly one line on stderr that names the file at
# fault and a failing status: no crash, no hang, no sanitizer report, no
# second line. Rows marked "runs" are damage the demo should take in its
# stride. Prints one line per row with what the demo said.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: bad_data_test.sh DEMO WORKDIR" >&2; exit 2; }
demo=$(realpath "$1") workdir=$2
datafiles=$(dirname "$demo")/datafiles
[ -d "$datafiles" ] || { echo "no datafiles beside $demo" >&2; exit 2; }
mkdir -p "$workdir"
workdir=$(realpath "$workdir")
rm -rf "${workdir:?}"/case-*

# name | file under datafiles/ | damage | what must follow
#   damage: missing, empty, truncated (the first half), random (4 KiB from a
#   fixed seed), replace/FROM/TO (in the file's text), tga/WIDTH/HEIGHT (a
#   background of that size)
#   expected: the name the one line must give, or "runs" for a normal run
rows=$(cat <<'TABLE'
scheme-missing        | schemes/TaharezLook.scheme       | missing   | TaharezLook.scheme
scheme-empty          | schemes/TaharezLook.scheme       | empty     | TaharezLook.scheme
scheme-truncated      | schemes/TaharezLook.scheme       | truncated | TaharezLook.scheme
scheme-random         | schemes/TaharezLook.scheme       | random    | TaharezLook.scheme
imageset-missing      | imagesets/TaharezLook.imageset   | missing   | TaharezLook.imageset
imageset-empty        | imagesets/TaharezLook.imageset   | empty     | TaharezLook.imageset
imageset-truncated    | imagesets/TaharezLook.imageset   | truncated | TaharezLook.imageset
imageset-random       | imagesets/TaharezLook.imageset   | random    | TaharezLook.imageset
skin-missing          | imagesets/TaharezLook.png        | missing   | TaharezLook.png
skin-empty            | imagesets/TaharezLook.png        | empty     | TaharezLook.png
skin-truncated        | imagesets/TaharezLook.png        | truncated | TaharezLook.png
skin-random           | imagesets/TaharezLook.png        | random    | TaharezLook.png
looknfeel-missing     | looknfeel/TaharezLook.looknfeel  | missing   | TaharezLook.looknfeel
looknfeel-empty       | looknfeel/TaharezLook.looknfeel  | empty     | TaharezLook.looknfeel
looknfeel-truncated   | looknfeel/TaharezLook.looknfeel  | truncated | TaharezLook.looknfeel
looknfeel-random      | looknfeel/TaharezLook.looknfeel  | random    | TaharezLook.looknfeel
font-missing          | fonts/DejaVuSans-10.font         | missing   | DejaVuSans-10.font
font-empty            | fonts/DejaVuSans-10.font         | empty     | DejaVuSans-10.font
font-truncated        | fonts/DejaVuSans-10.font         | truncated | DejaVuSans-10.font
font-random           | fonts/DejaVuSans-10.font         | random    | DejaVuSans-10.font
scheme-font-missing   | fonts/DejaVuSans-12.font         | missing   | DejaVuSans-12.font
scheme-font-empty     | fonts/DejaVuSans-12.font         | empty     | DejaVuSans-12.font
scheme-font-truncated | fonts/DejaVuSans-12.font         | truncated | DejaVuSans-12.font
scheme-font-random    | fonts/DejaVuSans-12.font         | random    | DejaVuSans-12.font
ttf-missing           | fonts/DejaVuSans.ttf             | missing   | DejaVuSans.ttf
ttf-empty             | fonts/DejaVuSans.ttf             | empty     | DejaVuSans.ttf
ttf-truncated         | fonts/DejaVuSans.ttf             | truncated | DejaVuSans.ttf
ttf-random            | fonts/DejaVuSans.ttf             | random    | DejaVuSans.ttf
layout-missing        | layouts/Demo7Windows.layout      | missing   | Demo7Windows.layout
layout-empty          | layouts/Demo7Windows.layout      | empty     | Demo7Windows.layout
layout-truncated      | layouts/Demo7Windows.layout      | truncated | Demo7Windows.layout
layout-random         | layouts/Demo7Windows.layout      | random    | Demo7Windows.layout
background-missing    | imagesets/GPN-2000-001437.tga    | missing   | GPN-2000-001437.tga
background-empty      | imagesets/GPN-2000-001437.tga    | empty     | GPN-2000-001437.tga
background-truncated  | imagesets/GPN-2000-001437.tga    | truncated | GPN-2000-001437.tga
background-random     | imagesets/GPN-2000-001437.tga    | random    | GPN-2000-001437.tga
background-0x0        | imagesets/GPN-2000-001437.tga    | tga/0/0   | GPN-2000-001437.tga
background-1x1        | imagesets/GPN-2000-001437.tga    | tga/1/1   | runs
background-20000x20000| imagesets/GPN-2000-001437.tga    | tga/20000/20000 | GPN-2000-001437.tga
layout-without-window2| layouts/Demo7Windows.layout      | replace/name="Window2"/name="Window9" | Demo7Windows.layout
layout-unknown-widget | layouts/Demo7Windows.layout      | replace/TaharezLook\/Combobox/TaharezLook\/Spaceship | Demo7Windows.layout
font-to-missing-ttf   | fonts/DejaVuSans-10.font         | replace/DejaVuSans.ttf/Missing.ttf | Missing.ttf
imageset-to-missing-png| imagesets/TaharezLook.imageset  | replace/TaharezLook.png/Missing.png | Missing.png
scheme-to-missing-looknfeel| schemes/TaharezLook.scheme  | replace/TaharezLook.looknfeel/Missing.looknfeel | Missing.looknfeel
scheme-to-unknown-module| schemes/TaharezLook.scheme     | replace/CEGUICoreWindowRendererSet/NoSuchRendererSet | libNoSuchRendererSet.so
TABLE
)

trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }

# damage FILE HOW: writes the damaged file in place of the link to the original
damage() {
  local file=$1 how=$2 original
  original=$(readlink -f "$file")
  rm -f "$file"
  case $how in
    missing) ;;
    empty) : >"$file" ;;
    truncated) head -c $(($(stat -c %s "$original") / 2)) "$original" >"$file" ;;
    random) perl -e 'srand(1437); print pack("C*", map { int(rand(256)) } 1 .. 4096)' >"$file" ;;
    replace/*)
      local from to
      IFS=/ read -r _ from to <<<"${how//\\\//$'\x01'}"
      from=${from//$'\x01'//} to=${to//$'\x01'//}
      perl -pe 'BEGIN { ($f, $t) = (shift, shift) } s/\Q$f\E/$t/g' "$from" "$to" "$original" >"$file"
      if cmp -s "$original" "$file"; then
        echo "replace found nothing to replace in $file" >&2
        return 1
      fi
      ;;
    tga/*)
      local width height
      IFS=/ read -r _ width height <<<"$how"
      # uncompressed 32-bit, top row first; pixels only when there are few
      perl -e 'my ($w, $h) = @ARGV; print pack("CCCvvCvvvvCC", 0, 0, 2, 0, 0, 0, 0, 0, $w, $h, 32, 0x28);
               print "\x40\x80\xC0\xFF" x ($w * $h) if $w * $h <= 16' "$width" "$height" >"$file"
      ;;
    *) echo "unknown damage '$how'" >&2; return 1 ;;
  esac
}

run_case() {
  local name=$1 file=$2 how=$3 expected=$4 dir="$workdir/case-$1" status=0
  mkdir -p "$dir"
  cp -rs "$datafiles" "$dir/datafiles"
  # The engine finds datafiles/ beside the executable it runs from.
  ln "$demo" "$dir/orlith-demo" 2>/dev/null || cp "$demo" "$dir/orlith-demo"
  damage "$dir/datafiles/$file" "$how" || { echo "SETUP" >"$dir/result"; return; }
  (cd "$dir" && timeout -s KILL 60 env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen \
    ORLITH_FRAMES=3 ORLITH_FPS=0 ./orlith-demo >stdout.txt 2>stderr.txt) || status=$?
  echo "$status" >"$dir/result"
}

jobs=$(nproc)
while IFS='|' read -r name file how expected; do
  name=$(trim "$name") file=$(trim "$file") how=$(trim "$how") expected=$(trim "$expected")
  [ -n "$name" ] || continue
  run_case "$name" "$file" "$how" "$expected" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done <<<"$rows"
wait

failed=0
while IFS='|' read -r name file how expected; do
  name=$(trim "$name") expected=$(trim "$expected")
  [ -n "$name" ] || continue
  dir="$workdir/case-$name"
  status=$(cat "$dir/result")
  touch "$dir/stderr.txt"
  lines=$(wc -l <"$dir/stderr.txt")
  said=$(head -c 300 "$dir/stderr.txt" | head -1 || true)
  verdict=ok
  if [ "$status" = SETUP ]; then
    verdict="FAILED (the damage could not be made)"
  elif [ "$status" = 137 ]; then
    verdict="FAILED (still running after 60 s)"
  elif [ "$expected" = runs ]; then
    { [ "$status" -eq 0 ] && [ "$lines" -eq 0 ]; } || verdict="FAILED (should run normally)"
  elif [ "$status" -eq 0 ]; then
    verdict="FAILED (exit status 0)"
  elif [ "$lines" -ne 1 ]; then
    verdict="FAILED ($lines lines on stderr, see $dir/stderr.txt)"
  elif ! grep -qF "'$expected'" "$dir/stderr.txt"; then
    verdict="FAILED (does not name '$expected')"
  fi
  [ "$verdict" = ok ] || failed=1
  printf '%-28s exit %-3s %s: %s\n' "$name" "$status" "$verdict" "${said:-(nothing on stderr)}"
done <<<"$rows"
exit "$failed"
