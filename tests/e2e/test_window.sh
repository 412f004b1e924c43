#!/usr/bin/env bash
# The game opens one window called "Rinkado" whose client area is 345 x 540, with the control
# panel painted along its bottom.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
start_game

name="$(xdotool getwindowname "${WIN}")"
[[ "${name}" == "Rinkado" ]] || fail "window title is '${name}', expected 'Rinkado'"

# X reports the client area (there is no window manager to add a frame).
geometry="$(xdotool getwindowgeometry "${WIN}" | awk '/Geometry:/ {print $2}')"
[[ "${geometry}" == "345x540" ]] || fail "client area is '${geometry}', expected 345x540"

shot="$(capture start)"
size="$(identify -format '%wx%h' "${shot}")"
[[ "${size}" == "345x540" ]] || fail "captured picture is ${size}, expected 345x540"
# Above the table the view is cleared to black; the panel below is not.
[[ "$(pixel "${shot}" 5 5)" == "0 0 0" ]] || fail "top-left corner is $(pixel "${shot}" 5 5), expected black"
panel="$(pixel "${shot}" 2 520)"
[[ "${panel}" != "0 0 0" ]] || fail "no control panel at the bottom of the window"
pass
