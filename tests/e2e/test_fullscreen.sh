#!/usr/bin/env bash
# F11 takes the window to the screen's size and lays the view and panel out for it; Escape and
# F11 bring it back; a fullscreen the window manager leaves by itself stays left; --fullscreen
# starts that way; Ctrl+Q quits with code 0 like closing.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
# Fullscreen is a request to the window manager (EWMH), so this test runs one.
command -v openbox >/dev/null 2>&1 || fail "openbox is missing: run scripts/install-deps.sh"
# Its own key takes the focused window out of fullscreen, as a player may through any desktop.
cat >"${E2E_WORK}/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="W-F12"><action name="ToggleFullscreen"/></keybind>
  </keyboard>
</openbox_config>
XML
openbox --sm-disable --config-file "${E2E_WORK}/rc.xml" >"${E2E_WORK}/openbox.log" 2>&1 &
WM_PID=$!
trap 'kill "${WM_PID}" 2>/dev/null || true; e2e_cleanup' EXIT
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for 15 wm_running || fail "openbox did not start"
SCREEN="$(xdpyinfo | awk '/dimensions:/ {print $2}')"

size_is() {
  SIZE="$(xdotool getwindowgeometry "${WIN}" | awk '/Geometry:/ {print $2}')"
  [[ "${SIZE}" == "$1" ]]
}
# The panel is laid out along the bottom of whatever size the window has.
panel_at_bottom() {
  local shot h
  shot="$(capture layout)" || return 1
  h="$(identify -format '%h' "${shot}")"
  [[ "$(pixel "${shot}" 2 $((h - 20)))" != "0 0 0" ]]
}

# Whether a command holds at every look for <seconds>: holds <seconds> <command...>.
holds() {
  local deadline=$((SECONDS + $1))
  shift
  while ((SECONDS < deadline)); do
    "$@" || return 1
    sleep 0.1
  done
}

# Real key presses (XTEST) to the focused window: SDL ignores keys sent straight to a window.
send_key() {
  xdotool windowfocus --sync "${WIN}" 2>/dev/null || xdotool windowfocus "${WIN}"
  xdotool key "$1"
}

start_game
send_key F11
wait_for 10 size_is "${SCREEN}" || fail "after F11 the window is ${SIZE}, expected the screen's ${SCREEN}"
wait_for 10 panel_at_bottom || fail "in fullscreen the panel is not along the bottom"
send_key super+F12
wait_for 10 size_is 345x540 || fail "the window manager left fullscreen, yet the window is ${SIZE}"
holds 2 size_is 345x540 || fail "a fullscreen the window manager left was forced back (${SIZE})"
send_key F11
wait_for 10 size_is "${SCREEN}" || fail "F11 after the window manager left fullscreen left the window at ${SIZE}"
send_key Escape
wait_for 10 size_is 345x540 || fail "after Escape the window is ${SIZE}, expected 345x540"
send_key F11
wait_for 10 size_is "${SCREEN}" || fail "after a second F11 the window is ${SIZE}"
send_key F11
wait_for 10 size_is 345x540 || fail "F11 in fullscreen left the window at ${SIZE}"

send_key ctrl+q
wait_game_exit 10 || fail "Ctrl+Q did not end the game"
((GAME_CODE == 0)) || fail "after Ctrl+Q the game exited with ${GAME_CODE}"

# Started in fullscreen.
unset SDL_VIDEODRIVER
"${GAME_EXE}" --fullscreen >"${E2E_WORK}/game.log" 2>&1 &
GAME_PID=$!
wait_for 30 window_present || fail "no window with --fullscreen"
wait_for 10 size_is "${SCREEN}" || fail "with --fullscreen the window is ${SIZE}, expected ${SCREEN}"
wait_for 30 panel_at_bottom || fail "with --fullscreen the panel is not along the bottom"
pass
