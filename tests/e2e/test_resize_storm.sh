#!/usr/bin/env bash
# A hostile desktop: during play the window is resized at random (1 x 1 up to the screen, far
# below the minimum it asks for), unmapped and mapped, covered by another window dragged across,
# and, under a window manager, toggled in and out of fullscreen, a few milliseconds apart. The
# game must live through it and then draw the same picture as a fresh one at the same size.
# STORM_SEED picks the storm (a failing run prints its seed); STORM_EVENTS its length.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
SEED="${STORM_SEED:-$(( $(date +%s%N) % 100000 ))}"
EVENTS="${STORM_EVENTS:-150}"
RANDOM="${SEED}"
note "seed ${SEED}, ${EVENTS} events"
fail_storm() { fail "$* (replay with STORM_SEED=${SEED})"; }

start_xvfb
read -r SCREEN_W SCREEN_H < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
start_game
GAME="${WIN}"

# The other window: any small X client will do.
xmessage -title storm-cover -geometry 300x200+0+0 "over the game" >/dev/null 2>&1 &
OTHER_PID=$!
WM_PID=""
trap 'kill ${OTHER_PID} ${WM_PID} 2>/dev/null || true; e2e_cleanup' EXIT
other_present() { OTHER="$(xdotool search --name '^storm-cover$' 2>/dev/null | head -n 1)"; [[ -n "${OTHER}" ]]; }
wait_for 15 other_present || fail "the covering window did not open"

click_at 60 520  # "Jouer"

pause() { sleep "0.0$(printf '%02d' $((RANDOM % 41)))"; }
random_size() { xdotool windowsize "${GAME}" $((1 + RANDOM % SCREEN_W)) $((1 + RANDOM % SCREEN_H)) 2>/dev/null || true; }

# One storm event. Without a window manager the sizes are applied as asked, however small.
storm_event() {
  local pick=$((RANDOM % 100))
  if ((pick < 60)); then
    random_size
  elif ((pick < 75)); then
    # Dragged across the game in a few steps.
    local step
    for step in 0 1 2 3; do
      xdotool windowmove "${OTHER}" $((step * SCREEN_W / 5 + RANDOM % 40)) $((RANDOM % (SCREEN_H / 2))) 2>/dev/null || true
    done
  elif ((pick < 85)); then
    xdotool windowunmap "${GAME}" 2>/dev/null || true
    pause
    xdotool windowmap "${GAME}" 2>/dev/null || true
  elif ((pick < 93)) && [[ -n "${WM_PID}" ]]; then
    xdotool windowfocus "${GAME}" 2>/dev/null || true
    xdotool key F11
  else
    xdotool mousemove --window "${GAME}" $((RANDOM % 345)) $((RANDOM % 540)) 2>/dev/null || true
  fi
  pause
}

half=$((EVENTS / 2))
for _ in $(seq "${half}"); do
  storm_event
  game_alive || fail_storm "the game died in the storm without a window manager"
done

# The second half under a window manager, which grants fullscreen.
openbox --sm-disable >"${E2E_WORK}/openbox.log" 2>&1 &
WM_PID=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for 15 wm_running || fail "openbox did not start"
for _ in $(seq $((EVENTS - half))); do
  storm_event
  game_alive || fail_storm "the game died in the storm under the window manager"
done

# At rest: out of fullscreen, at the starting size, the help page on show.
size_is() { [[ "$(xdotool getwindowgeometry "${GAME}" | awk '/Geometry:/ {print $2}')" == "$1" ]]; }
xdotool windowmap "${GAME}" 2>/dev/null || true
xdotool windowmove "${OTHER}" $((SCREEN_W - 100)) $((SCREEN_H - 100)) 2>/dev/null || true
settle() {
  if xprop -id "${GAME}" _NET_WM_STATE 2>/dev/null | grep -q FULLSCREEN; then
    xdotool windowfocus "${GAME}" 2>/dev/null || true
    xdotool key Escape
    sleep 0.3
  fi
  xdotool windowsize "${GAME}" 345 540 2>/dev/null || true
  sleep 0.2
  size_is 345x540
}
wait_for 20 settle || fail_storm "the window did not come back to 345x540"
game_alive || fail_storm "the game died as the storm ended"
xdotool windowmove "${GAME}" 0 0 2>/dev/null || true
kill "${OTHER_PID}" 2>/dev/null || true

# The match may still be on: wait for the menu, then ask for the help page.
help_page() {
  local shot
  click_at 290 520 || return 1
  sleep 0.5
  shot="$(capture "$1")" || return 1
  [[ "$(pixel "${shot}" 2 2)" != "0 0 0" && "$(pixel "${shot}" 342 537)" == "$(pixel "${shot}" 2 2)" ]] || return 1
  HELP="${shot}"
}
wait_for 60 help_page stormed || fail_storm "no help page after the storm"
STORMED="${HELP}"
game_alive || fail_storm "the game died after the storm"

# A fresh game at the same size, under the same window manager.
kill "${GAME_PID}"
wait "${GAME_PID}" 2>/dev/null || true
start_game
GAME="${WIN}"
wait_for 20 size_is 345x540 || fail "the fresh game's window is not 345x540"
wait_for 20 help_page fresh || fail "no help page in the fresh game"
changed="$(differ "${STORMED}" "${HELP}" 0 0 345 540)"
((changed == 0)) || fail_storm "after the storm the help page differs from a fresh one in ${changed} pixels (${STORMED} vs ${HELP})"
pass
