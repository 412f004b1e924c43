#!/usr/bin/env bash
# The X server going away under the game (stopped, killed, a dropped ssh -X) ends it promptly with
# status 1 and one sentence of its own naming the display, not Xlib's dump.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
start_game

kill -9 "${XVFB_PID}"
wait "${XVFB_PID}" 2>/dev/null || true
XVFB_PID=""
# A killed server leaves its lock and socket behind: not ours to leave in /tmp.
rm -f "/tmp/.X${DISPLAY#:}-lock" "/tmp/.X11-unix/X${DISPLAY#:}"
wait_game_exit 10 || fail "the game still runs 10 s after its X server was killed"
((GAME_CODE == 1)) || fail "the game exited with ${GAME_CODE} after losing its display, expected 1"
said="$(cat "${E2E_WORK}/game.log")"
[[ "${said}" == "rinkado: The display ${DISPLAY} went away: its X server closed the connection." ]] ||
  fail "after losing its display the game said: '$(od -c <<<"${said}" | head -n 5)'"
pass
