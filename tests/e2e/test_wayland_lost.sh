#!/usr/bin/env bash
# The Wayland compositor killed under the game in the middle of a match ends it promptly with
# status 1 and one sentence of its own naming the display, as losing an X server does; closing the
# window on a compositor that stays still ends it with 0.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/wayland.sh"
e2e_init "${1:-}"
wayland_init
start_xvfb "${WAYLAND_SCREEN}"

start_weston 1
start_wayland_game
click_point 51 520  # "Jouer": a match under way
park_pointer
sleep 1
game_alive || fail "the game exited once the match started: $(cat "${E2E_WORK}/game.log")"

kill -9 "${WESTON_PID}"
wait "${WESTON_PID}" 2>/dev/null || true
WESTON_PID=""
wait_game_exit 10 || fail "the game still runs 10 s after its compositor was killed"
((GAME_CODE == 1)) || fail "the game exited with ${GAME_CODE} after losing its compositor, expected 1"
said="$(cat "${E2E_WORK}/game.log")"
[[ "${said}" == "rinkado: The display ${WAYLAND_DISPLAY} went away: its Wayland compositor closed the connection." ]] ||
  fail "after losing its compositor the game said: '$(od -c <<<"${said}" | head -n 5)'"
note "compositor killed mid-match: exit 1, '${said}'"

# A quit that was asked for still ends with 0 and says nothing.
start_weston 1
start_wayland_game
kill -TERM "${GAME_PID}"
wait_game_exit 10 || fail "the game still runs 10 s after SIGTERM on Wayland"
((GAME_CODE == 0)) || fail "SIGTERM on Wayland ended the game with ${GAME_CODE}, expected 0"
[[ ! -s "${E2E_WORK}/game.log" ]] || fail "SIGTERM on Wayland made the game say: $(cat "${E2E_WORK}/game.log")"
note "SIGTERM on Wayland: exit 0, nothing said"
pass
