#!/usr/bin/env bash
# F11 pressed dozens of times a second: the game keeps answering (SIGTERM sent in the middle of a
# flood ends it within two seconds, with and without a window manager), and under one the window
# ends in the mode the presses ask for (an odd number of presses changes it, an even one leaves
# it as it was).
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
command -v openbox >/dev/null 2>&1 || fail "openbox is missing: run scripts/install-deps.sh"
WM_PID=""
FLOOD_PID=""
trap 'kill ${FLOOD_PID} ${WM_PID} 2>/dev/null || true; e2e_cleanup' EXIT
SCREEN="$(xdpyinfo | awk '/dimensions:/ {print $2}')"
WINDOWED=345x540

size_is() {
  SIZE="$(xdotool getwindowgeometry "${WIN}" | awk '/Geometry:/ {print $2}')"
  [[ "${SIZE}" == "$1" ]]
}

# flood <presses> [delay ms]: real key presses (XTEST) to the focused window.
flood() {
  xdotool windowfocus --sync "${WIN}" 2>/dev/null || xdotool windowfocus "${WIN}"
  # shellcheck disable=SC2046
  xdotool key --delay "${2:-10}" $(printf 'F11 %.0s' $(seq "$1"))
}

# SIGTERM half a second into a flood of 100 presses, in play.
terminate_in_flood() {
  flood 100 10 &
  FLOOD_PID=$!
  sleep 0.5
  kill -TERM "${GAME_PID}"
  wait_game_exit 2 || fail "$1: still running 2 s after SIGTERM during a flood of F11"
  ((GAME_CODE == 0)) || fail "$1: exit code ${GAME_CODE} after SIGTERM, expected 0"
  wait "${FLOOD_PID}" 2>/dev/null || true
  FLOOD_PID=""
}

# Without a window manager nobody answers a change: SDL waits its longest for each.
start_game
click_at 51 520  # "Jouer": the loop steps a match through the flood
terminate_in_flood "without a window manager"

# Fullscreen is a request to the window manager (EWMH): from here on one answers.
openbox --sm-disable >"${E2E_WORK}/openbox.log" 2>&1 &
WM_PID=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for 15 wm_running || fail "openbox did not start"
start_game
click_at 51 520

# <presses> <delay ms> <size expected after them>
cases=(
  "41 10 ${SCREEN}"
  "40 10 ${SCREEN}"
  "41 50 ${WINDOWED}"
  "40 10 ${WINDOWED}"
)
for entry in "${cases[@]}"; do
  read -r presses delay expected <<<"${entry}"
  began=${SECONDS}
  flood "${presses}" "${delay}"
  wait_for 10 size_is "${expected}" ||
    fail "after ${presses} presses ${delay} ms apart the window is ${SIZE}, expected ${expected}"
  # And it stays there: no change still on its way turns it back.
  sleep 1
  size_is "${expected}" ||
    fail "a second after ${presses} presses ${delay} ms apart the window went to ${SIZE}, expected ${expected}"
  game_alive || fail "the game died in the flood"
  note "${presses} presses ${delay} ms apart: ${SIZE}, settled within $((SECONDS - began)) s"
done

terminate_in_flood "under a window manager"
pass
