# Sourced by the measuring scripts: our own Xvfb on a free display, stopped (and the work folder
# removed) when the script exits. `start_private_xvfb NAME` sets `work` and exports DISPLAY;
# `require_tools NAME PATH...` stops the script when a program it runs is not built.
# shellcheck shell=bash

work=
xvfb_pid=
stop_private_xvfb() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  [[ -z "$work" ]] || rm -rf "$work"
}

require_tools() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    if [[ ! -x "$tool" ]]; then
      echo "$name: $tool is missing; build it first:" >&2
      echo "  cmake --build $(dirname "$tool") --target $(basename "$tool")" >&2
      exit 1
    fi
  done
}

start_private_xvfb() {
  local name=$1
  command -v Xvfb >/dev/null || { echo "$name: Xvfb is not installed (package xvfb)" >&2; exit 1; }
  work=$(mktemp -d)
  trap stop_private_xvfb EXIT
  # -noreset: a server that resets when its last client leaves refuses connections for a moment.
  # BENCH_DISPLAY=N takes display :N rather than the first free one (a machine shared by others).
  if [[ -n "${BENCH_DISPLAY:-}" ]]; then
    Xvfb ":${BENCH_DISPLAY#:}" -screen 0 1920x1200x24 -nolisten tcp -noreset 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 50); do
      if DISPLAY=":${BENCH_DISPLAY#:}" xdpyinfo >/dev/null 2>&1; then echo "${BENCH_DISPLAY#:}" >"$work/display"; break; fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
  else
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
  fi
  for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  [[ -s "$work/display" ]] || { echo "$name: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}
