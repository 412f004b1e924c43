#!/usr/bin/env bash
# A WAYLAND_DISPLAY naming something that is no answering compositor (a socket that closes at once,
# one that answers with garbage, one that never answers, the X server's own socket) never crashes
# or hangs the game. With an X display it plays there, saying why, and SIGTERM ends it with code 0;
# with SDL_VIDEODRIVER=wayland, or no X display, it exits 1 with one sentence naming what it tried.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
FAULT_SOCKET="$(dirname "${GAME_EXE}")/wayland_fault_socket"
[[ -x "${FAULT_SOCKET}" ]] || fail "${FAULT_SOCKET} is missing: build it (make build)"
start_xvfb

FIXTURE_PIDS=()
faults_cleanup() {
  local pid
  for pid in "${FIXTURE_PIDS[@]}"; do kill "${pid}" 2>/dev/null || true; done
  for pid in "${FIXTURE_PIDS[@]}"; do wait "${pid}" 2>/dev/null || true; done
  e2e_cleanup
}
trap faults_cleanup EXIT

export XDG_RUNTIME_DIR="${E2E_WORK}/runtime"
mkdir -m 700 "${XDG_RUNTIME_DIR}"
for mode in close garbage silent; do
  "${FAULT_SOCKET}" "${mode}" "${XDG_RUNTIME_DIR}/fault-${mode}" >"${E2E_WORK}/fixture-${mode}.log" 2>&1 &
  FIXTURE_PIDS+=($!)
done
fixtures_ready() { [[ "$(cat "${E2E_WORK}"/fixture-*.log 2>/dev/null | grep -c ready)" == 3 ]]; }
wait_for 10 fixtures_ready || fail "the fault sockets did not start: $(cat "${E2E_WORK}"/fixture-*.log)"

# The X server's socket, an easy slip for a Wayland display's name.
X_SOCKET="/tmp/.X11-unix/X${DISPLAY#:}"
[[ -S "${X_SOCKET}" ]] || fail "the X server's socket ${X_SOCKET} is not there"

# Runs the game to its end under a hard limit, as a hang would otherwise hold the test: exit code in
# RUN_CODE, what it printed in RUN_SAID. run_bounded <seconds> [VAR=value...].
run_bounded() {
  local limit="$1"
  shift
  RUN_CODE=0
  env "$@" timeout -s KILL "${limit}" "${GAME_EXE}" >"${E2E_WORK}/run.log" 2>&1 || RUN_CODE=$?
  RUN_SAID="$(cat "${E2E_WORK}/run.log")"
}

for wayland in fault-close fault-garbage fault-silent "${X_SOCKET}"; do
  # --- An X display is there: the game plays on it and says why not on Wayland ----------------
  unset SDL_VIDEODRIVER GDK_SCALE
  WAYLAND_DISPLAY="${wayland}" timeout -s KILL 60 "${GAME_EXE}" >"${E2E_WORK}/game.log" 2>&1 &
  GAME_PID=$!
  on_x() {
    game_alive || fail "${wayland}: the game exited instead of playing on X11: $(cat "${E2E_WORK}/game.log")"
    window_present
  }
  wait_for 30 on_x || fail "${wayland}: no window on the X server within 30 s"
  wait_for 30 panel_painted || fail "${wayland}: the window on the X server stayed unpainted"
  said="$(cat "${E2E_WORK}/game.log")"
  [[ "${said}" == "rinkado: The Wayland display ${wayland} does not answer as a compositor, so the game plays through X11." ]] ||
    fail "${wayland}: on X11 the game said '${said}'"
  kill -TERM "${GAME_PID}"
  wait_game_exit 10 || fail "${wayland}: the game still runs 10 s after SIGTERM"
  ((GAME_CODE == 0)) || fail "${wayland}: SIGTERM ended the game with ${GAME_CODE}, expected 0"
  note "${wayland}: on X11, saying so; SIGTERM ended it with 0"

  # --- SDL_VIDEODRIVER=wayland: one sentence, never SDL's crash or hang ---------------------------
  run_bounded 20 SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY="${wayland}"
  ((RUN_CODE == 1)) || fail "${wayland}: with SDL_VIDEODRIVER=wayland the game exited with ${RUN_CODE} (137: killed after 20 s), expected 1: '${RUN_SAID}'"
  [[ "${RUN_SAID}" == "rinkado: The video driver 'wayland' named by SDL_VIDEODRIVER could not start, as the Wayland display ${wayland} does not answer as a compositor: unset SDL_VIDEODRIVER to play on the display ${DISPLAY}." ]] ||
    fail "${wayland}: with SDL_VIDEODRIVER=wayland the game said '${RUN_SAID}'"

  # --- No X display either: one sentence naming the Wayland display tried ------------------------
  run_bounded 20 -u DISPLAY WAYLAND_DISPLAY="${wayland}"
  ((RUN_CODE == 1)) || fail "${wayland}: without DISPLAY the game exited with ${RUN_CODE}, expected 1: '${RUN_SAID}'"
  [[ "${RUN_SAID}" == "rinkado: The Wayland display ${wayland} does not answer as a compositor: run the game from a desktop session or set DISPLAY to a running one." ]] ||
    fail "${wayland}: without DISPLAY the game said '${RUN_SAID}'"
  note "${wayland}: SDL_VIDEODRIVER=wayland and no DISPLAY each end in one sentence"
done

# --- A wrong X display besides: both are named -----------------------------------------------------
run_bounded 20 DISPLAY="$(unused_display)" WAYLAND_DISPLAY=fault-silent
[[ "${RUN_CODE}" == 1 && "${RUN_SAID}" == "rinkado: The display "*" could not be opened and the Wayland display fault-silent does not answer as a compositor: run the game from a desktop session or set DISPLAY to a running one." ]] ||
  fail "with a wrong DISPLAY and a silent compositor the game exited with ${RUN_CODE}, saying '${RUN_SAID}'"

# --- SIGTERM while the compositor is being asked ends the game --------------------------------------
# The game asks the silent compositor before SDL starts, for up to half a second; a SIGTERM then ends
# it at once, by the signal (nothing is open yet), later as any SIGTERM does.
unset SDL_VIDEODRIVER
WAYLAND_DISPLAY=fault-silent timeout -s KILL 60 "${GAME_EXE}" >"${E2E_WORK}/game.log" 2>&1 &
GAME_PID=$!
sleep 0.2
kill -TERM "${GAME_PID}"
wait_game_exit 10 || fail "the game still runs 10 s after a SIGTERM sent while it asked a silent compositor"
((GAME_CODE == 0 || GAME_CODE == 143)) ||
  fail "a SIGTERM while the game asked a silent compositor ended it with ${GAME_CODE}"
note "a SIGTERM during the compositor's query ended the game with ${GAME_CODE}"
pass
