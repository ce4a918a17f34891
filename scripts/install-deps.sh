#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need,
# only when some are missing (apt-get as root, sudo otherwise).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libcegui-mk2-dev libcegui-mk2-data fonts-dejavu-core
  libsdl2-dev libx11-dev libsdl2-image-dev libpng-dev libjpeg-dev libexpat1-dev libepoxy-dev time
  libgl1-mesa-dri libegl-mesa0 libegl1 libgl1
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  xvfb xauth x11-xkb-utils xdotool xclip imagemagick libglew-dev
  sway wtype wl-clipboard grim libwayland-dev libwayland-bin libdecor-0-plugin-1-cairo
  dpkg-dev file
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
