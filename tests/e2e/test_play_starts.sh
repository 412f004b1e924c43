#!/usr/bin/env bash
# "Jouer" stops the board square to the player and serves: the table stands still (only the
# puck and the computer's paddle move), the player's paddle is at the centre of the near end,
# and a white puck shows on the table.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
start_game

click_at 51 520  # "Jouer"

board_still_with_puck() {
  capture_twice play 0.05 || return 1
  # A turn of the board changes tens of thousands of pixels between captures; the puck and the
  # computer's paddle a few thousand at most.
  ((CHANGED < 8000)) || { LAST="${CHANGED} pixels changed between ${SHOT_A} and ${SHOT_B}"; return 1; }
  local paddle
  paddle="$(count_pixels "${SHOT_B}" 160 412 25 14 "${AQUAMARINE}")"
  ((paddle > 200)) || { LAST="player's paddle not at the centre of the near end in ${SHOT_B}"; return 1; }
  PUCK="$(find_pixel "${SHOT_B}" "${TABLE[@]}" "${WHITISH}")"
  [[ -n "${PUCK}" ]] || { LAST="no white puck on the table in ${SHOT_B}"; return 1; }
}

wait_for 20 board_still_with_puck || fail "after 'Jouer': ${LAST}"
note "board still (${CHANGED} pixels changed between captures), puck at ${PUCK}"

# And it stays still: a while later the table is where it was.
first="$(capture later)"
sleep 1
second="$(capture later)"
# Compare outside the puck's and the paddles' paths: the cushions and the black background.
for region in "0 60 30 400" "315 60 30 400" "0 60 345 20"; do
  # shellcheck disable=SC2086
  changed="$(differ "${first}" "${second}" ${region})"
  ((changed < 50)) || fail "the board moved during play: ${changed} pixels changed in region ${region}"
done
pass
