# shellcheck shell=bash
# sway.sh - sourced: start_sway DIR starts a headless sway (wlroots) with one
# 1280x960 output, its files in DIR, and exports what its clients need
# (WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SWAYSOCK; no DISPLAY); $sway_pid is the
# compositor. stop_sway ends it. sway refuses to run as root: as root it runs
# as nobody, and root's clients still reach its socket. It also adds the
# suppressions of the leaks inside SDL's Wayland driver (wayland-lsan.supp)
# to those LSAN_OPTIONS names.
start_sway() { # DIR
  local dir=$1 socket= i
  rm -rf "${dir:?}/run" "${dir:?}/home"
  mkdir -p "$dir/home"
  mkdir -m 0700 "$dir/run"
  # The window keeps its own size and stands in the output's corner, where
  # grim and the pointer find it; sway draws no border around it.
  cat >"$dir/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1280x960 position 0 0
xwayland disable
default_border pixel 0
default_floating_border pixel 0
for_window [title=".*"] floating enable, move position 0 0
CONF
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    # nobody must reach its folders (mktemp makes DIR root's alone).
    chmod a+x "$dir"
    chown 65534:65534 "$dir/run" "$dir/home"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  env -i PATH="$PATH" HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${as[@]}" sway -c "$dir/sway.conf" >"$dir/sway.log" 2>&1 &
  sway_pid=$!
  local sockets ipc
  for i in $(seq 200); do
    sockets=("$dir"/run/wayland-?) ipc=("$dir"/run/sway-ipc.*.sock)
    if [ -S "${sockets[0]}" ] && [ -S "${ipc[0]}" ]; then
      socket=${sockets[0]##*/}
      break
    fi
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$socket" ]; then
    echo "sway did not start:" >&2
    cat "$dir/sway.log" >&2
    return 1
  fi
  export XDG_RUNTIME_DIR="$dir/run" WAYLAND_DISPLAY=$socket
  export SWAYSOCK=${ipc[0]}
  unset DISPLAY
  # shellcheck source=lsan_suppressions.sh
  source "${BASH_SOURCE[0]%/*}/lsan_suppressions.sh"
  add_lsan_suppressions "${BASH_SOURCE[0]%/*}/wayland-lsan.supp" "$dir/lsan.supp"
}
stop_sway() {
  [ -n "${sway_pid:-}" ] || return 0
  kill "$sway_pid" 2>/dev/null || true
  wait "$sway_pid" 2>/dev/null || true
  sway_pid=
}
