#!/usr/bin/env bash
# bad_data_test.sh DEMO HOSTILE_IMAGE WORKDIR
# Runs the real demo headless once per damaged data file: each file the demo
# reads missing, empty, cut in half or replaced by random bytes, data files
# whose XML is well formed but says the wrong thing, and files written as an
# attacker would write them: a few bytes that declare the largest picture a
# format allows, a JPEG whose scans repeat, a layout that imports itself,
# windows and fonts that ask for gigabytes, a data file of gigabytes. Every
# run must end within a minute, under a memory cap, with exactly one line on
# stderr that names the file at fault and a failing status: no crash, no
# hang, no sanitizer report, no second line. Rows marked "runs" are damage
# the demo should take in its stride; "warns" rows run normally too, after
# one line. Prints one line per row with the status, the time, the peak
# memory and what the demo said.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: bad_data_test.sh DEMO HOSTILE_IMAGE WORKDIR" >&2; exit 2; }
demo=$(realpath "$1") hostile_image=$(realpath "$2") workdir=$3
datafiles=$(dirname "$demo")/datafiles
[ -d "$datafiles" ] || { echo "no datafiles beside $demo" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "bad_data_test.sh needs /usr/bin/time (Debian: time)" >&2; exit 2; }
mkdir -p "$workdir"
workdir=$(realpath "$workdir")
rm -rf "${workdir:?}"/case-*

# Every run is capped at 4 GB: a sanitizer build by its allocator's own
# limit (it reserves far more address space than that), others by rlimit.
memory_cap_mb=4000
if [[ $(ldd "$demo") == *libasan* ]]; then
  sanitized=1
else
  sanitized=0
fi

# name | file under datafiles/ | damage | what must follow
#   damage: missing, empty, truncated (the first half), random (4 KiB from a
#   fixed seed), replace/FROM/TO (in the file's text), text/CONTENT (the
#   whole file), tga/WIDTH/HEIGHT (a background of that size), image/KIND (a
#   file of orlith-hostile-image), sparse/SIZE (a file of SIZE, e.g. 5G,
#   that holds no data), loop (a symbolic link to itself), lines/COUNT/LINE
#   (a file of COUNT such lines, e.g. an input script); several joined
#   with "+" apply in turn, and so do these, for the run: env/VAR=VALUE,
#   signal/NAME/SECONDS (sent that long after the start), fifo (the
#   screenshot is a FIFO), mkfifo/PATH (a FIFO at PATH in the run's
#   directory), symlink/PATH (a link there to outside.txt, which must stay
#   untouched), mkdir/PATH, devnull/PATH (a link there to /dev/null). A
#   sanitizer build told that one allocation may not pass 1500 MB says so
#   in a file of its own (asan.*), as its allocator would otherwise
#   warn on stderr. "-" as the file: nothing is damaged. The user's state
#   directory is state/ in the run's directory.
#   markup/KIND/COUNT writes markup into the file: nested, siblings or
#   frames (COUNT windows in the demo's layout, nested, side by side, or
#   frame windows of 400 x 300), word (a window text of one word of
#   COUNT bytes), texts (COUNT windows of a wrapped text of 4 KiB), type
#   (a window type of COUNT bytes), imports (a chain of
#   COUNT layouts beside it, each importing the next), operatordim (COUNT
#   nested OperatorDims in a new look), images (COUNT images in the
#   imageset); utf16 writes the file in UTF-16, with a byte order mark;
#   module puts a shared object beside the scheme,
#   datafiles/schemes/libOrlithMark.so ($ORLITH_MARK_MODULE), which leaves
#   module-ran.mark in the working directory if it is ever loaded.
#   expected: the name the one line must give, and after "+" what else it
#   must say (the reason); "runs" for a normal run;
#   "warns/TEXT" for a normal run after one line holding TEXT;
#   "status/N/TEXT" for status N and one line holding TEXT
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
scheme-to-unknown-module| schemes/TaharezLook.scheme     | replace/CEGUICoreWindowRendererSet/NoSuchRendererSet | TaharezLook.scheme+names module 'NoSuchRendererSet' at line 6
background-jpeg-scan-bomb | imagesets/GPN-2000-001437.tga | image/jpeg-scan-bomb+env/ORLITH_IMAGE_PIXELS=268435456 | GPN-2000-001437.tga+too little image data
background-jpeg-20000-scans| imagesets/GPN-2000-001437.tga | image/jpeg-scan-bomb-2048 | GPN-2000-001437.tga+more than 32 scans
background-arithmetic-jpeg | imagesets/GPN-2000-001437.tga | image/jpeg-arithmetic-16384+env/ORLITH_IMAGE_PIXELS=268435456 | GPN-2000-001437.tga+too little image data
background-rle4-bmp        | imagesets/GPN-2000-001437.tga | image/bmp-rle4-16384+env/ORLITH_IMAGE_PIXELS=268435456 | GPN-2000-001437.tga+too little image data
background-bilevel-png     | imagesets/GPN-2000-001437.tga | image/png-bilevel-16384 | GPN-2000-001437.tga+more than the budget for one image
background-rgba-16384      | imagesets/GPN-2000-001437.tga | image/png-rgba-16384 | GPN-2000-001437.tga+more than the budget for one image
window-1e9-pixels-wide     | layouts/Demo7Windows.layout | replace/{{0.03,0},{0.04,0},{0.3675,0},{0.5866667,0}}/{{0,0},{0,0},{0,1000000000},{0,300}} | warns/geometry
three-16000-pixel-windows  | layouts/Demo7Windows.layout | replace/{{0.03,0},{0.04,0},{0.3675,0},{0.5866667,0}}/{{0,0},{0,0},{0,16000},{0,16000}}+replace/{{0.3925,0},{0.04,0},{0.97,0},{0.56,0}}/{{0,0},{0,0},{0,16000},{0,16000}}+replace/{{0.03,0},{0.62,0},{0.565,0},{0.9333333,0}}/{{0,0},{0,0},{0,16000},{0,16000}} | warns/OLT_INT_TEXTURE_MEMORY_MB
font-of-size-2000          | fonts/DejaVuSans-10.font | replace/size="10"/size="2000" | status/1/'DejaVuSans-10_auto_glyph_images
layout-imports-itself      | layouts/Demo7Windows.layout | replace/<Window type="DefaultWindow" name="Demo7">/<Window type="DefaultWindow" name="Demo7"><LayoutImport filename="Demo7Windows.layout" \/> | Demo7Windows.layout+imports itself
font-of-imageset-root      | fonts/DejaVuSans-10.font | text/<?xml version="1.0" ?><Imageset version="2" name="Font" imagefile="TaharezLook.png" /> | DejaVuSans-10.font
font-of-unknown-root       | fonts/DejaVuSans-10.font | text/<a><b/></a> | DejaVuSans-10.font
layout-of-font-root        | layouts/Demo7Windows.layout | text/<?xml version="1.0" ?><Font version="3" name="Other" filename="DejaVuSans.ttf" type="FreeType" size="10" /> | Demo7Windows.layout
scheme-in-a-symlink-loop   | schemes/TaharezLook.scheme | loop | TaharezLook.scheme+symbolic links
layout-of-5-gib            | layouts/Demo7Windows.layout | sparse/5G | Demo7Windows.layout+more than the cap
looknfeel-of-3-gib         | looknfeel/TaharezLook.looknfeel | sparse/3G | TaharezLook.looknfeel+more than the cap
input-wheel-past-int       | layouts/wheel.input | lines/20000/wheel 1000+env/ORLITH_INPUT=datafiles/layouts/wheel.input | runs
screenshot-to-a-fifo       | - | fifo | shot.png
sigterm-during-the-run     | - | env/ORLITH_FRAMES=1000000+signal/TERM/3 | status/143/SIGTERM
sigint-during-the-run      | - | env/ORLITH_FRAMES=1000000+signal/INT/3 | status/130/SIGINT
sigterm-during-a-long-load | imagesets/GPN-2000-001437.tga | image/jpeg-scan-bomb-2048+env/ORLITH_JPEG_SCANS=100000+signal/TERM/3 | status/143/SIGTERM
background-png-999-texts   | imagesets/GPN-2000-001437.tga | image/png-999-texts | runs
background-commented-jpeg  | imagesets/GPN-2000-001437.tga | image/jpeg-arithmetic-8192-commented | GPN-2000-001437.tga+too little image data
background-interlaced-8192 | imagesets/GPN-2000-001437.tga | image/png-interlaced-8192 | GPN-2000-001437.tga+budget for one interlaced PNG
background-progressive-8192| imagesets/GPN-2000-001437.tga | image/jpeg-progressive-8192 | GPN-2000-001437.tga+budget for one progressive or multi-scan JPEG
background-per-component-8192| imagesets/GPN-2000-001437.tga | image/jpeg-per-component-8192 | GPN-2000-001437.tga+budget for one progressive or multi-scan JPEG
background-interlaced-4096 | imagesets/GPN-2000-001437.tga | image/png-interlaced-4096 | runs
background-progressive-4096| imagesets/GPN-2000-001437.tga | image/jpeg-progressive-4096 | runs
background-per-component-4096| imagesets/GPN-2000-001437.tga | image/jpeg-per-component-4096 | runs
log-a-fifo                 | - | mkfifo/CEGUI.log | warns/(it is a FIFO, not a regular file)
log-a-symlink              | - | symlink/CEGUI.log | warns/(it is a symbolic link, which is not followed)
log-fifos-here-and-in-state| - | mkfifo/CEGUI.log+mkfifo/state/orlith/CEGUI.log | CEGUI.log+nor can
resize-to-16384            | layouts/big.input | lines/1/resize 16384 16384+env/ORLITH_INPUT=datafiles/layouts/big.input | warns/resize refused: a screen of 16384 x 16384
layout-a-fifo              | layouts/Demo7Windows.layout | missing+mkfifo/datafiles/layouts/Demo7Windows.layout | Demo7Windows.layout+is a FIFO, not a regular file
layout-a-directory         | layouts/Demo7Windows.layout | missing+mkdir/datafiles/layouts/Demo7Windows.layout | Demo7Windows.layout+is a directory, not a regular file
layout-a-device            | layouts/Demo7Windows.layout | missing+devnull/datafiles/layouts/Demo7Windows.layout | Demo7Windows.layout+is a character device, not a regular file
layout-of-2000-mib-raised-cap| layouts/Demo7Windows.layout | sparse/2000M+env/ORLITH_DATA_FILE_MB=4095+env/ASAN_OPTIONS=abort_on_error=1:hard_rss_limit_mb=4000:max_allocation_size_mb=1500:allocator_may_return_null=1:log_path=asan | Demo7Windows.layout+does not fit in memory
resize-to-16384-with-a-shot| layouts/big.input | lines/1/resize 16384 16384+env/ORLITH_INPUT=datafiles/layouts/big.input+env/ORLITH_SCREENSHOT=shot.png | warns/the screenshot's copy
look-inherits-itself       | looknfeel/TaharezLook.looknfeel | replace/<WidgetLook name="TaharezLook\/Label">/<WidgetLook name="TaharezLook\/Label" inherits="TaharezLook\/Label"> | TaharezLook.looknfeel+look 'TaharezLook/Label' inherits 'TaharezLook/Label'
look-inherits-itself-in-utf-16| looknfeel/TaharezLook.looknfeel | replace/<WidgetLook name="TaharezLook\/Label">/<WidgetLook name="TaharezLook\/Label" inherits="TaharezLook\/Label">+utf16 | TaharezLook.looknfeel+look 'TaharezLook/Label' inherits 'TaharezLook/Label'
looks-inherit-each-other   | looknfeel/TaharezLook.looknfeel | replace/<WidgetLook name="TaharezLook\/Label">/<WidgetLook name="TaharezLook\/Label" inherits="TaharezLook\/StaticText">+replace/<WidgetLook name="TaharezLook\/StaticText">/<WidgetLook name="TaharezLook\/StaticText" inherits="TaharezLook\/Label"> | TaharezLook.looknfeel+which inherits 'TaharezLook/Label'
look-with-a-child-of-its-type | looknfeel/TaharezLook.looknfeel | replace/<WidgetLook name="TaharezLook\/Label">/<WidgetLook name="TaharezLook\/Label"><Child type="TaharezLook\/Label" nameSuffix="__self__" \/> | TaharezLook.looknfeel+has a child of type 'TaharezLook/Label'
layouts-importing-3000-deep| layouts/Demo7Windows.layout | markup/imports/3000 | chain16.layout+16 nested layout imports (ORLITH_MARKUP_IMPORTS)
windows-nested-4000-deep   | layouts/Demo7Windows.layout | markup/nested/4000 | Demo7Windows.layout+64 nested elements (ORLITH_MARKUP_DEPTH)
windows-30000-side-by-side | layouts/Demo7Windows.layout | markup/siblings/30000 | Demo7Windows.layout+1024 windows (ORLITH_MARKUP_WINDOWS)
text-of-one-100-kb-word    | layouts/Demo7Windows.layout | markup/word/100000 | Demo7Windows.layout+bytes for one attribute value or text (ORLITH_MARKUP_TEXT)
text-of-one-2000-byte-word | layouts/Demo7Windows.layout | markup/word/2000 | Demo7Windows.layout+bytes for one word (ORLITH_MARKUP_WORD)
operatordims-30000-deep    | looknfeel/TaharezLook.looknfeel | markup/operatordim/30000 | TaharezLook.looknfeel+nested elements (ORLITH_MARKUP_DEPTH)
imageset-of-a-million-images| imagesets/TaharezLook.imageset | markup/images/1000000 | TaharezLook.imageset+16384 images (ORLITH_MARKUP_IMAGES)
renderer-set-beside-the-data| schemes/TaharezLook.scheme | module+replace/"CEGUICoreWindowRendererSet"/"datafiles\/schemes\/libOrlithMark.so" | TaharezLook.scheme+names module 'datafiles/schemes/libOrlithMark.so'
window-set-beside-the-data | schemes/TaharezLook.scheme | module+replace/<WindowRendererSet filename="CEGUICoreWindowRendererSet"/<WindowSet filename="datafiles\/schemes\/libOrlithMark" | TaharezLook.scheme+names module
scheme-is-its-own-looknfeel| schemes/TaharezLook.scheme | replace/TaharezLook.looknfeel/TaharezLook.scheme | TaharezLook.scheme+names itself as its looknfeel
window-type-of-20-mb       | layouts/Demo7Windows.layout | markup/type/20000000+env/ORLITH_MARKUP_TEXT=2147483647+env/ORLITH_MARKUP_WORD=2147483647+env/ORLITH_MARKUP_ALL_TEXT=2147483647 | Demo7Windows.layout+more bytes cut)
frames-use-the-texture-budget| layouts/Demo7Windows.layout | markup/frames/2000+env/ORLITH_MARKUP_WINDOWS=100000 | status/1/'DejaVuSans-10_auto_glyph_images_32': a texture of 256 x 256 (0 MiB) would take the textures to 1024 MiB, past their budget of 1024 MiB (OLT_INT_TEXTURE_MEMORY_MB, ORLITH_TEXTURE_MEMORY_MB); a window's render texture of
largest-layout-allowed     | layouts/Demo7Windows.layout | markup/frames/317 | runs
largest-text-allowed       | layouts/Demo7Windows.layout | markup/texts/60 | runs
sigterm-during-the-largest-layout| layouts/Demo7Windows.layout | markup/frames/317+env/ORLITH_FRAMES=1000000+signal/TERM/0.5 | status/143/SIGTERM
TABLE
)

trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }

# damage FILE HOW: writes the damaged file in place of the link to the
# original (or over a damage done before, when damages are joined)
damage() {
  local file=$1 how=$2 original
  original=$(mktemp -p "$(dirname "$file")")
  if [ -e "$file" ]; then cat "$file" >"$original"; fi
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
    text/*) printf '%s\n' "${how#text/}" >"$file" ;;
    tga/*)
      local width height
      IFS=/ read -r _ width height <<<"$how"
      # uncompressed 32-bit, top row first; pixels only when there are few
      perl -e 'my ($w, $h) = @ARGV; print pack("CCCvvCvvvvCC", 0, 0, 2, 0, 0, 0, 0, 0, $w, $h, 32, 0x28);
               print "\x40\x80\xC0\xFF" x ($w * $h) if $w * $h <= 16' "$width" "$height" >"$file"
      ;;
    image/*) "$hostile_image" "${how#image/}" "$file" ;;
    sparse/*) truncate -s "${how#sparse/}" "$file" ;;
    loop) ln -s "$(basename "$file")" "$file" ;;
    lines/*)
      local count line
      IFS=/ read -r _ count line <<<"$how"
      yes "$line" | head -n "$count" >"$file" || true
      ;;
    markup/*)
      local kind count
      IFS=/ read -r _ kind count <<<"$how"
      KIND=$kind COUNT=$count DIR=$(dirname "$file") perl -0777 -ne '
        my ($kind, $n, $text) = ($ENV{KIND}, $ENV{COUNT}, $_);
        my ($anchor, $add) = (q{<Window type="DefaultWindow" name="Demo7">}, "");
        my $frame = q{<Window type="TaharezLook/FrameWindow" name="W%d">}
          . q{<Property name="Area" value="{{0,0},{0,0},{0,400},{0,300}}" /></Window>};
        if ($kind eq "nested") {
          $add = q{<Window type="DefaultWindow">} x $n . "</Window>" x $n;
        } elsif ($kind eq "siblings") {
          $add = join "", map { qq{<Window type="DefaultWindow" name="W$_" />} } 1 .. $n;
        } elsif ($kind eq "frames") {
          $add = join "", map { sprintf $frame, $_ } 1 .. $n;
        } elsif ($kind eq "word") {
          $add = q{<Window type="TaharezLook/StaticText" name="Word"><Property name="Text" value="}
            . "w" x $n . q{" /></Window>};
        } elsif ($kind eq "texts") {
          my $text = join " ", map { sprintf "word%03d", $_ } 1 .. 499;
          $add = join "", map { qq{<Window type="TaharezLook/StaticText" name="Text$_">}
            . q{<Property name="HorzFormatting" value="WordWrapLeftAligned" />}
            . qq{<Property name="Text" value="$text" /></Window>} } 1 .. $n;
        } elsif ($kind eq "type") {
          $add = q{<Window type="} . "t" x $n . q{" />};
        } elsif ($kind eq "imports") {
          $add = q{<LayoutImport filename="chain1.layout" />};
          for my $i (1 .. $n) {
            open(my $out, ">", "$ENV{DIR}/chain$i.layout") or die;
            print $out qq{<GUILayout version="4"><Window type="DefaultWindow" name="Chain$i">},
              ($i < $n ? q{<LayoutImport filename="chain} . ($i + 1) . q{.layout" />} : ""),
              "</Window></GUILayout>\n";
          }
        } elsif ($kind eq "operatordim") {
          $anchor = q{<Falagard version="7">};
          $add = q{<WidgetLook name="Deep"><NamedArea name="A"><Area><Dim type="Width">}
            . q{<OperatorDim op="Add">} x $n . q{<AbsoluteDim value="1" />} . "</OperatorDim>" x $n
            . q{</Dim></Area></NamedArea></WidgetLook>};
        } elsif ($kind eq "images") {
          $anchor = q{">};  # the end of the <Imageset> tag
          $add = join "", map { qq{<Image name="Many$_" xPos="0" yPos="0" width="1" height="1" />\n} } 1 .. $n;
        } else {
          die "unknown markup $kind\n";
        }
        my $at = index($text, $anchor);
        die "no $anchor\n" if $at < 0;
        substr($text, $at + length($anchor), 0) = $add;
        print $text;' "$original" >"$file"
      ;;
    utf16) iconv -f UTF-8 -t UTF-16 "$original" >"$file" ;;
    module)
      [ -n "${ORLITH_MARK_MODULE:-}" ] || { echo "module needs ORLITH_MARK_MODULE" >&2; return 1; }
      cp "$ORLITH_MARK_MODULE" "$(dirname "$file")/libOrlithMark.so"
      cat "$original" >"$file"
      ;;
    *) echo "unknown damage '$how'" >&2; return 1 ;;
  esac
  rm -f "$original"
}

# run_demo DIR [VAR=VALUE ...]: one headless run in DIR, capped in time and
# memory; status, seconds and peak KiB go to DIR/result.
run_demo() {
  local dir=$1 status=0 limit=(prlimit --as=$((memory_cap_mb * 1000000))) signal=${signal:-}
  shift
  local asan=${ASAN_OPTIONS:-}
  if [ "$sanitized" -eq 1 ]; then
    limit=()
    asan="${asan:+$asan:}hard_rss_limit_mb=$memory_cap_mb"
  fi
  (
    cd "$dir"
    timeout -s KILL 60 env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ORLITH_FRAMES=3 \
      ORLITH_FPS=0 XDG_STATE_HOME="$dir/state" ASAN_OPTIONS="$asan" "$@" "${limit[@]}" \
      /usr/bin/time -f '%e %M' -o time.txt ./orlith-demo >stdout.txt 2>stderr.txt &
    pid=$!
    if [ -n "$signal" ]; then
      sleep "${signal#*/}"
      # the demo itself: the child of time, which is timeout's child
      for child in $(pgrep -P "$pid"); do pkill -"${signal%%/*}" -P "$child" -x orlith-demo || true; done
    fi
    wait "$pid" || status=$?
    # time reports a signal's end as a line of its own; the status is what counts
    read -r seconds kib < <(grep -E '^[0-9.]+ [0-9]+$' time.txt 2>/dev/null || echo "- -")
    echo "$status $seconds $kib" >result
  )
}

run_case() {
  local name=$1 file=$2 how=$3 dir="$workdir/case-$1" part settings=()
  local signal=
  mkdir -p "$dir"
  cp -rs "$datafiles" "$dir/datafiles"
  # The engine finds datafiles/ beside the executable it runs from.
  ln "$demo" "$dir/orlith-demo" 2>/dev/null || cp "$demo" "$dir/orlith-demo"
  IFS=+ read -ra parts <<<"$how"
  for part in "${parts[@]}"; do
    case $part in
      env/*) settings+=("${part#env/}") ;;
      signal/*) signal=${part#signal/}; settings+=(ORLITH_SCREENSHOT=shot.png) ;;
      fifo) mkfifo "$dir/shot.png"; settings+=(ORLITH_SCREENSHOT=shot.png) ;;
      mkfifo/*) mkdir -p "$(dirname "$dir/${part#mkfifo/}")"; mkfifo "$dir/${part#mkfifo/}" ;;
      symlink/*) echo untouched >"$dir/outside.txt"; ln -s outside.txt "$dir/${part#symlink/}" ;;
      mkdir/*) mkdir -p "$dir/${part#mkdir/}" ;;
      devnull/*) ln -s /dev/null "$dir/${part#devnull/}" ;;
      *) damage "$dir/datafiles/$file" "$part" || { echo "SETUP" >"$dir/result"; return; } ;;
    esac
  done
  signal=$signal run_demo "$dir" "${settings[@]}"
}

jobs=${ORLITH_BAD_DATA_JOBS:-6}
while IFS='|' read -r name file how expected; do
  name=$(trim "$name") file=$(trim "$file") how=$(trim "$how") expected=$(trim "$expected")
  [ -n "$name" ] || continue
  run_case "$name" "$file" "$how" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done <<<"$rows"
wait

failed=0
printf '%-28s %-4s %7s %8s  %s\n' row exit seconds "peak MB" "verdict: first line on stderr"
while IFS='|' read -r name file how expected; do
  name=$(trim "$name") expected=$(trim "$expected")
  [ -n "$name" ] || continue
  dir="$workdir/case-$name"
  read -r status seconds kib <"$dir/result" || true
  touch "$dir/stderr.txt"
  lines=$(wc -l <"$dir/stderr.txt")
  said=$(head -c 300 "$dir/stderr.txt" | head -1 || true)
  verdict=ok also_text=
  case $expected in
    runs) want_status=0 want_lines=0 want_text= ;;
    warns/*) want_status=0 want_lines=1 want_text=${expected#warns/} ;;
    status/*) IFS=/ read -r _ want_status want_text <<<"$expected"; want_lines=1 ;;
    *+*) want_status=failing want_lines=1 want_text="'${expected%%+*}'" also_text=${expected#*+} ;;
    *) want_status=failing want_lines=1 want_text="'$expected'" ;;
  esac
  if [ "$status" = SETUP ]; then
    verdict="FAILED (the damage could not be made)"
  elif [ -e "$dir/module-ran.mark" ]; then
    verdict="FAILED (a data file loaded native code)"
  elif [ "$status" = 137 ]; then
    verdict="FAILED (killed: still running after 60 s, or past $memory_cap_mb MB)"
  elif [ "$want_status" = failing ] && [ "$status" -eq 0 ]; then
    verdict="FAILED (exit status 0)"
  elif [ "$want_status" != failing ] && [ "$status" -ne "$want_status" ]; then
    verdict="FAILED (exit status $status, not $want_status)"
  elif [ "$lines" -ne "$want_lines" ]; then
    verdict="FAILED ($lines lines on stderr, see $dir/stderr.txt)"
  elif [ -n "$want_text" ] && ! grep -qF "$want_text" "$dir/stderr.txt"; then
    verdict="FAILED (does not say $want_text)"
  elif [ -n "$also_text" ] && ! grep -qF "$also_text" "$dir/stderr.txt"; then
    verdict="FAILED (does not say $also_text)"
  elif [ -e "$dir/outside.txt" ] && [ "$(cat "$dir/outside.txt")" != untouched ]; then
    verdict="FAILED (outside.txt, which a link leads to, was written)"
  elif [[ $expected == status/* ]] && [ -e "$dir/shot.png" ]; then
    verdict="FAILED (an interrupted run wrote its screenshot)"
  elif [ "$(awk '{ if (length($0) > most) most = length($0) } END { print most + 0 }' "$dir/stderr.txt")" -gt 500 ]; then
    verdict="FAILED (a line on stderr longer than 500 bytes)"
  fi
  [ "$verdict" = ok ] || failed=1
  mb=-
  [ "$kib" = - ] || mb=$((kib / 1024))
  printf '%-28s %-4s %7s %8s  %s: %s\n' "$name" "$status" "$seconds" "$mb" "$verdict" "${said:-(nothing on stderr)}"
done <<<"$rows"
exit "$failed"
