# Sourced by the measuring scripts: our own Xvfb on a free display, stopped (and the work folder
# removed) when the script exits. `start_private_xvfb NAME` sets `work` and exports DISPLAY.
# shellcheck shell=bash

work=
xvfb_pid=
stop_private_xvfb() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  [[ -z "$work" ]] || rm -rf "$work"
}

start_private_xvfb() {
  local name=$1
  work=$(mktemp -d)
  trap stop_private_xvfb EXIT
  # -noreset: a server that resets when its last client leaves refuses connections for a moment.
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  [[ -s "$work/display" ]] || { echo "$name: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}
