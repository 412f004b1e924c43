#!/usr/bin/env bash
# A sound device that never answers: SDL's disk audio driver writing into a FIFO that nobody
# opens (the device's open never returns), or that a reader holds open without reading (its
# writes stop once the pipe is full). Either way the window paints, "Jouer" plays a match (in
# silence), and the game ends promptly with code 0, closed from the window or by SIGTERM.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
export SDL_AUDIODRIVER=disk

# Play goes on: the puck is on the table and moves from one capture to the next.
puck_moving() {
  capture_twice play 0.2 || return 1
  ((CHANGED > 0)) || { LAST="nothing moved between ${SHOT_A} and ${SHOT_B}"; return 1; }
  [[ -n "$(find_pixel "${SHOT_B}" "${TABLE[@]}" "${WHITISH}")" ]] ||
    { LAST="no white puck on the table in ${SHOT_B}"; return 1; }
}

# <case> <how it is closed>
cases=(
  "nobody-reads windowclose"
  "reader-never-reads sigterm"
)
for entry in "${cases[@]}"; do
  read -r name closing <<<"${entry}"
  fifo="${E2E_WORK}/${name}.fifo"
  mkfifo "${fifo}"
  export SDL_DISKAUDIOFILE="${fifo}"
  # Opened for reading and writing, a FIFO never blocks its opener: a reader that never reads.
  if [[ "${name}" == reader-never-reads ]]; then exec 3<>"${fifo}"; fi
  start_game
  LAST=""
  click_at 51 520  # "Jouer"
  wait_for 15 puck_moving || fail "${name}: no play after 'Jouer': ${LAST}"
  sleep 1  # a pipe nobody empties is full well within this
  game_alive || fail "${name}: the game died during play"
  began=${SECONDS}
  if [[ "${closing}" == windowclose ]]; then
    xdotool windowclose "${WIN}"
  else
    kill -TERM "${GAME_PID}"
  fi
  wait_game_exit 5 || fail "${name}: still running 5 s after ${closing}"
  ((GAME_CODE == 0)) || fail "${name}: exit code ${GAME_CODE} after ${closing}, expected 0"
  note "${name}: played, ended by ${closing} within $((SECONDS - began)) s with code 0"
  if [[ "${name}" == reader-never-reads ]]; then exec 3>&-; fi
done
pass
