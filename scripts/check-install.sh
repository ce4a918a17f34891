#!/usr/bin/env bash
# Checks what a game programmer gets from an install, as one would use it:
#  1. a Release build with -Werror (tests and benchmarks too, so every target
#     is warning-free in Release), configured for a prefix it is NOT put in;
#  2. `cmake --install` into a temporary prefix, every file in the manifest,
#     then the tree moved elsewhere: nothing in it may name the build or the
#     configured prefix; the installed README's links all lead to installed
#     files;
#  3. find_package(Orlith) in a consumer, which must leave its variables alone,
#     and one version in version.h, the CMake package and the .pc file;
#     a consumer that loads a picture with Texture_LoadFile, draws it under
#     a GUI window (its pixels checked) and finds docs/engine.md installed;
#     the same consumer built with AddressSanitizer, exiting with no report;
#  4. the installed examples built both ways (CMake and pkg-config) with
#     -Wall -Wextra -Wpedantic -Wconversion -Werror, run headless with
#     scripted input, their exit status and screenshots checked (the two ways
#     must give the same pixels), and the installed demo run; a second
#     install removed by its manifest leaves nothing behind;
#  5. `cpack -G DEB`, its Depends shown and checked; unpacked into a
#     throwaway root (dpkg-deb -x), its files and dependencies checked and the
#     examples built and run against it. Only on CI (CI=true) or when asked
#     (ORLITH_SYSTEM_INSTALL=1), and as root: `apt install` of the package,
#     the examples built and run against /usr, the package removed; a package
#     orlith installed before is left as it is.
# The screenshots stay in <build>/check-install/ for looking at.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORLITH_INSTALL_BUILD_DIR:-$root/build-install}
configured=/nonexistent/orlith-configured-prefix
out=$build/check-install
jobs=$(nproc)

step() { echo "check-install: $*"; }
fail() { echo "check-install: FAILED: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step "the README's snippet is examples/minimal.cpp"
snippet=$work/snippet.cpp
awk '/checked against examples\/minimal.cpp/ {on = 1; next}
     on && /^```cpp/ {inside = 1; next}
     inside && /^```/ {exit}
     inside {print}' "$root/README.md" > "$snippet"
first=$(grep -nFx -m1 -- "$(head -1 "$snippet")" "$root/examples/minimal.cpp" | cut -d: -f1 || true)
[ -n "$first" ] && [ -s "$snippet" ] \
  && diff -u <(tail -n "+$first" "$root/examples/minimal.cpp" | head -n "$(wc -l < "$snippet")") "$snippet" \
  || fail "README.md's snippet differs from examples/minimal.cpp"

step "Release build with -Werror in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORLITH_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX="$configured" > /dev/null
cmake --build "$build" -j "$jobs"

rm -rf "$out"
mkdir -p "$out"

step "install into a temporary prefix, then move it"
cmake --install "$build" --prefix "$work/staged" > /dev/null
# Every file and link installed (bin/orlith-demo too) is in the manifest, so
# removing what it lists removes the whole install.
diff <(sort "$build/install_manifest.txt") <(find "$work/staged" -type f -o -type l | sort) \
  || fail "install_manifest.txt and the installed tree differ (< manifest only, > tree only)"
prefix=$work/moved/prefix
mkdir -p "$(dirname "$prefix")"
mv "$work/staged" "$prefix"
leaks=$(grep -rl -e "$build" -e "$configured" -e "$work/staged" "$prefix" || [ $? -eq 1 ])
[ -z "$leaks" ] || fail "installed files name the build or a prefix they are not in: $leaks"
(cd "$prefix" && find . -type f -o -type l | sort) > "$out/install-tree.txt"
if grep -rliE '^[^#]*(sdl|png|epoxy)' "$prefix/lib/cmake/Orlith" "$prefix/lib/pkgconfig"; then
  fail "the CMake package or the .pc file names the engine's private dependencies"
fi

step "the installed README's links lead to installed files"
docs=$prefix/share/doc/orlith
links=$(grep -oE '\]\([^):#]+\)' "$docs/README.md" | sed -E 's/^\]\((.*)\)$/\1/' | sort -u)
[ -n "$links" ] || fail "no relative links found in the installed README"
for link in $links; do
  [ -f "$docs/$link" ] || fail "the installed README links to $link, which is not installed"
done
echo "  $(wc -w <<< "$links") links, all in $docs"

step "find_package(Orlith) leaves the consumer's variables alone"
found=$(cmake -S "$root/tests/install" -B "$work/variables" -DCMAKE_PREFIX_PATH="$prefix" \
  | grep 'find_package(Orlith') || fail "the consumer check did not report"
echo "$found"

step "one version in the header, the CMake package and the .pc file"
header=$(awk '/#define ORLITH_VERSION_(MAJOR|MINOR|PATCH) / {printf "%s%s", dot, $3; dot = "."}' \
  "$prefix/include/orlith/version.h")
pc=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --modversion CEGUI-0-ORLITH)
grep -q "find_package(Orlith $header)" <<< "$found" && [ "$pc" = "$header" ] \
  || fail "versions differ: version.h $header, .pc $pc, $found"
echo "  $header"

warnings="-Wall -Wextra -Wpedantic -Wconversion -Werror"
examples=$prefix/share/doc/orlith/examples

step "examples through find_package(Orlith)"
cmake -S "$examples" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$warnings" > /dev/null
cmake --build "$work/cmake" -j "$jobs"

step "examples through pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
case $(pkg-config --variable=prefix CEGUI-0-ORLITH) in
  "$prefix"/*) ;;
  *) fail "pkg-config found CEGUI-0-ORLITH somewhere else" ;;
esac
echo "  $(pkg-config --cflags --libs CEGUI-0-ORLITH)"
cp -r "$examples" "$work/pkgconfig"
make -s -C "$work/pkgconfig" CXXFLAGS="-O2 $warnings" -j "$jobs"
unset PKG_CONFIG_PATH

# Runs an example headless with its input script; its screenshot goes to $out.
run_example() {  # directory, example, screenshot name
  local shot=$out/$3.png
  (cd "$work" && SDL_VIDEODRIVER=offscreen ORLITH_FRAMES=34 \
     ORLITH_INPUT="$root/tests/install/$2.input" ORLITH_SCREENSHOT="$shot" "$1/$2" > /dev/null) \
    || fail "$1/$2 ended with status $?"
  [ "$(identify -format '%wx%h' "$shot")" = 800x600 ] || fail "$shot is not 800x600"
}
pixel() { convert "$1" -format "%[pixel:p{$2}]" info:; }
# The typed text shows in the edit box (in game_input's twice, copied and
# pasted); the click moved the square, and the arrow key held while the chat
# had the keyboard did not.
check_shots() {  # minimal screenshot, game_input screenshot
  [ "$(convert "$1" -crop 90x20+228+236 -format %k info:)" -gt 20 ] \
    || fail "$1: no typed text in the edit box"
  [ "$(convert "$2" -crop 90x20+152+127 -format %k info:)" -gt 20 ] \
    || fail "$2: the copied text was not pasted"
  [ "$(pixel "$2" 600,400)" = "srgba(224,176,64,1)" ] || fail "$2: the square is not at the click"
  [ "$(pixel "$2" 400,450)" = "srgba(32,80,48,1)" ] || fail "$2: the square is still at its start"
}
for way in cmake pkgconfig; do
  step "running the $way build headless"
  run_example "$work/$way" minimal "minimal-$way"
  run_example "$work/$way" game_input "game_input-$way"
  check_shots "$out/minimal-$way.png" "$out/game_input-$way.png"
done
for example in minimal game_input; do
  compare -metric AE "$out/$example-cmake.png" "$out/$example-pkgconfig.png" null: 2> /dev/null \
    || fail "$example draws differently built through CMake and through pkg-config"
done

step "a picture loaded with Texture_LoadFile, drawn under the GUI (tests/install/sprite)"
cmake -S "$root/tests/install/sprite" -B "$work/sprite" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$warnings" | grep 'engine reference' || fail "the consumer did not find docs/engine.md"
cmake --build "$work/sprite" > /dev/null
(cd "$work" && SDL_VIDEODRIVER=offscreen ORLITH_FRAMES=3 ORLITH_SCREENSHOT="$out/sprite.png" \
   "$work/sprite/sprite_under_gui" > /dev/null) || fail "sprite_under_gui ended with status $?"
# Texel (i, j) of the 4 x 4 picture covers 16 x 16 pixels from (100 + 16i, 100 + 16j);
# the window covers x from 132: the left half shows the texels exactly, the
# right half the GUI over them.
for j in 0 1 2 3; do
  for i in 0 1 2 3; do
    texel=$(convert "$root/tests/install/sprite/picture.png" -format "%[pixel:p{$i,$j}]" info: | sed 's/^srgb(\(.*\))$/srgba(\1,1)/')
    drawn=$(pixel "$out/sprite.png" $((100 + 16 * i + 8)),$((100 + 16 * j + 8)))
    if [ "$i" -lt 2 ]; then
      [ "$drawn" = "$texel" ] || fail "texel $i,$j drew $drawn, not $texel"
    else
      [ "$drawn" != "$texel" ] || fail "texel $i,$j shows through the window"
    fi
  done
done
echo "  the texels left of the window exact, the window over the rest"

# A game's own sanitizer build links the Release libraries: its exit must
# not report the GL driver's blocks as leaks (they come from an unloaded
# module, which no suppression can name).
step "the same consumer built with AddressSanitizer over the Release install"
cmake -S "$root/tests/install/sprite" -B "$work/sprite-asan" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$warnings -fsanitize=address -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address > /dev/null
cmake --build "$work/sprite-asan" > /dev/null
(cd "$work" && env LSAN_OPTIONS= ASAN_OPTIONS=detect_leaks=1 SDL_VIDEODRIVER=offscreen ORLITH_FRAMES=3 \
   "$work/sprite-asan/sprite_under_gui" > /dev/null 2> "$work/asan.txt") \
  || { cat "$work/asan.txt" >&2; fail "sprite_under_gui built with AddressSanitizer ended with status $?"; }
if grep -q Sanitizer "$work/asan.txt"; then cat "$work/asan.txt" >&2; fail "the sanitizer reported at exit"; fi
echo "  no report"

step "the installed demo"
(cd "$work" && SDL_VIDEODRIVER=offscreen ORLITH_FRAMES=30 ORLITH_SCREENSHOT="$out/demo.png" \
   "$prefix/bin/orlith-demo" > /dev/null) || fail "the installed demo ended with status $?"

step "uninstall by the manifest"
cmake --install "$build" --prefix "$work/uninstalled" > /dev/null
xargs -d '\n' rm -- < "$build/install_manifest.txt"
left=$(find "$work/uninstalled" ! -type d)
[ -z "$left" ] || fail "removing the manifest's files left behind: $left"
find "$work/uninstalled" -depth -type d -empty -delete
[ ! -e "$work/uninstalled" ] || fail "directories that are not empty remain in $work/uninstalled"

step "Debian package"
rm -f "$build"/orlith_*.deb
(cd "$build" && cpack -G DEB > /dev/null)
deb=$(ls "$build"/orlith_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "  $(basename "$deb")"
echo "  Depends: $depends"
for package in libcegui-mk2 libsdl2-2.0 libsdl2-image libpng16 libjpeg62-turbo libepoxy0; do
  grep -q "$package" <<< "$depends" || fail "Depends lacks $package"
done
if grep -q -- '-dev' <<< "$depends"; then fail "Depends names a development package"; fi
# The title bar where the compositor draws none (SDL's libdecor) needs it.
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "  Recommends: $recommends"
grep -q libdecor-0-plugin-1-cairo <<< "$recommends" || fail "Recommends lacks libdecor-0-plugin-1-cairo"

# The system's package set changes only where that is wanted: on CI, or when
# asked with ORLITH_SYSTEM_INSTALL=1. Otherwise the package is checked in a
# throwaway root: its files, its dependencies, the examples built and run
# against what it unpacks.
if [ "${CI:-}" != true ] && [ "${ORLITH_SYSTEM_INSTALL:-0}" != 1 ]; then
  step "the package unpacked into a throwaway root (the system's packages are left alone; CI=true or ORLITH_SYSTEM_INSTALL=1 installs it with apt)"
  dpkg-deb -c "$deb" > "$out/deb-contents.txt"
  for file in /usr/bin/orlith-demo /include/orlith/olt.h \
      /include/cegui-0/CEGUI/RendererModules/Orlith/OrlithInput.h /pkgconfig/CEGUI-0-ORLITH.pc \
      /share/doc/orlith/examples/minimal.cpp /share/doc/orlith/docs/engine.md; do
    grep -q -- "$file\( \|$\)" "$out/deb-contents.txt" || fail "the package holds no $file"
  done
  for dependency in $(tr ',' '\n' <<< "$depends" | sed 's/[(|].*//; s/ //g'); do
    dpkg-query -W -f='${Status}' "$dependency" 2> /dev/null | grep -q "install ok installed" ||
      apt-cache show "$dependency" > /dev/null 2>&1 || fail "the dependency $dependency is nowhere to be had"
  done
  debroot=$work/debroot
  dpkg-deb -x "$deb" "$debroot"
  pc=$(find "$debroot" -name CEGUI-0-ORLITH.pc | head -n 1)
  libdir=$(dirname "$(dirname "$pc")")
  mkdir -p "$work/debroot-pc"
  for file in "$(dirname "$pc")"/*.pc; do
    sed "s|^prefix=.*|prefix=$debroot/usr|" "$file" > "$work/debroot-pc/$(basename "$file")"
  done
  cp -r "$debroot/usr/share/doc/orlith/examples" "$work/unpacked"
  PKG_CONFIG_PATH=$work/debroot-pc make -s -C "$work/unpacked" CXXFLAGS="-O2 $warnings" -j "$jobs"
  export LD_LIBRARY_PATH=$libdir
  run_example "$work/unpacked" minimal minimal-unpacked
  run_example "$work/unpacked" game_input game_input-unpacked
  check_shots "$out/minimal-unpacked.png" "$out/game_input-unpacked.png"
  (cd "$work" && SDL_VIDEODRIVER=offscreen ORLITH_FRAMES=30 "$debroot/usr/bin/orlith-demo" > /dev/null) \
    || fail "orlith-demo unpacked from the package ended with status $?"
  unset LD_LIBRARY_PATH
elif [ "$(id -u)" -ne 0 ]; then
  step "SKIPPED apt install of the package: that needs root (run as root, as CI does)"
elif dpkg-query -W -f='${Status}' orlith 2> /dev/null | grep -q "install ok installed"; then
  step "SKIPPED apt install of the package: a package orlith is installed already"
else
  step "apt install of the package, the examples against /usr"
  trap 'apt-get purge -y -q -o DPkg::Lock::Timeout=120 orlith > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=120 "$deb" > "$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "apt install $deb"; }
  if [ -d /usr/share/doc/orlith/examples ]; then
    cp -r /usr/share/doc/orlith/examples "$work/system"
  else  # minimal images leave /usr/share/doc out (dpkg path-exclude)
    step "  /usr/share/doc/orlith/examples was not unpacked here; building the source tree's"
    cp -r "$root/examples" "$work/system"
  fi
  make -s -C "$work/system" CXXFLAGS="-O2 $warnings" -j "$jobs"
  run_example "$work/system" minimal minimal-system
  run_example "$work/system" game_input game_input-system
  check_shots "$out/minimal-system.png" "$out/game_input-system.png"
  (cd "$work" && SDL_VIDEODRIVER=offscreen ORLITH_FRAMES=30 orlith-demo > /dev/null) \
    || fail "orlith-demo from the package ended with status $?"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=120 orlith > /dev/null
fi
step "passed in ${SECONDS} s; screenshots and the install tree in $out"
