#!/usr/bin/env bash
# In the menu the board keeps turning: two captures 0.3 s apart show the table at different
# angles, and it keeps doing so (not just a first frame that differs from the next).
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
start_game

turned_between_captures() {
  capture_twice menu 0.3 || return 1
  local coral
  coral="$(count_pixels "${SHOT_A}" "${TABLE[@]}" "${CORAL}")"
  ((coral > 1000)) || { LAST="no table in ${SHOT_A} (${coral} coral pixels)"; return 1; }
  LAST="only ${CHANGED} pixels changed between ${SHOT_A} and ${SHOT_B}"
  ((CHANGED > 3000))
}

for round in 1 2 3; do
  wait_for 15 turned_between_captures || fail "the board does not turn in the menu (round ${round}): ${LAST}"
  note "round ${round}: ${CHANGED} pixels changed in 0.3 s"
done
pass
