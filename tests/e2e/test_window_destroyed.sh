#!/usr/bin/env bash
# A window destroyed by another program ends the game as closing it does: exit code 0 and
# nothing on stderr (Xlib's default handler used to print BadWindow / BadDrawable dumps and
# exit with 1). Tried with the menu idle and with a match being played and drawn.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb

for moment in menu play; do
  start_game
  if [[ "${moment}" == play ]]; then
    click_at 51 520  # "Jouer"
    sleep 1
  fi
  xdotool windowclose "${WIN}"
  wait_game_exit 10 || fail "${moment}: still running 10 s after its window was destroyed"
  ((GAME_CODE == 0)) || fail "${moment}: exit code ${GAME_CODE}, expected 0; output: $(cat "${E2E_WORK}/game.log")"
  [[ ! -s "${E2E_WORK}/game.log" ]] || fail "${moment}: printed: $(head -c 400 "${E2E_WORK}/game.log")"
  note "${moment}: exit 0, nothing printed"
done
pass
