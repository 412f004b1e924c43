#!/usr/bin/env bash
# In the menu the board keeps turning: two captures 0.3 s apart show the table at different
# angles, and it keeps doing so (not just a first frame that differs from the next).
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
start_game

# The table region, above the panel.
TABLE=(0 60 345 420)

turned_between_captures() {
  local a b
  a="$(capture menu)" || return 1
  sleep 0.3
  b="$(capture menu)" || return 1
  local coral
  coral="$(count_pixels "${a}" "${TABLE[@]}" "${CORAL}")"
  ((coral > 1000)) || { LAST="no table in ${a} (${coral} coral pixels)"; return 1; }
  CHANGED="$(differ "${a}" "${b}" "${TABLE[@]}")"
  LAST="only ${CHANGED} pixels changed between ${a} and ${b}"
  ((CHANGED > 3000))
}

for round in 1 2 3; do
  wait_for 15 turned_between_captures || fail "the board does not turn in the menu (round ${round}): ${LAST}"
  note "round ${round}: ${CHANGED} pixels changed in 0.3 s"
done
pass
