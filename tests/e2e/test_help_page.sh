#!/usr/bin/env bash
# "Aide" covers the whole window with the help page (one colour, with the rules written on it);
# a click on the page returns to the menu, where the table shows and turns again. The keys reach
# only the page: Tab Tab Space and the arrows leave it shown (no match starts behind it), Enter
# closes it as a click does.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
start_game

# Spread over the window: the corners, where the table and both paddles are, the panel.
PROBES=("2 2" "342 2" "172 118" "172 419" "2 520" "172 537" "342 537")

click_at 290 520  # "Aide"

help_shown() {
  local shot
  shot="$(capture help)" || return 1
  PAGE="$(pixel "${shot}" 2 2)"
  [[ "${PAGE}" != "0 0 0" ]] || { LAST="the top-left corner is still black in ${shot}"; return 1; }
  local probe colour
  for probe in "${PROBES[@]}"; do
    # shellcheck disable=SC2086
    colour="$(pixel "${shot}" ${probe})"
    [[ "${colour}" == "${PAGE}" ]] || { LAST="at ${probe}: ${colour}, not the page colour ${PAGE}, in ${shot}"; return 1; }
  done
  # Text: pixels well away from the page colour near the top, where the rules start.
  read -r pr pg pb <<<"${PAGE}"
  TEXT="$(count_pixels "${shot}" 0 0 345 80 \
    "(r - ${pr}) ^ 2 + (g - ${pg}) ^ 2 + (b - ${pb}) ^ 2 > 3 * 60 ^ 2")"
  LAST="only ${TEXT} text pixels at the top of ${shot}"
  ((TEXT > 100))
}
wait_for 15 help_shown || fail "'Aide' did not show the help page: ${LAST}"
note "help page in colour ${PAGE} with ${TEXT} text pixels at the top"

xdotool windowfocus --sync "${WIN}" 2>/dev/null || xdotool windowfocus "${WIN}"
[[ "$(xdotool getwindowfocus 2>/dev/null)" == "${WIN}" ]] || fail "could not give the game the keyboard focus"
# "Aide" has the focus from the click; Tab Tab would bring it round to "Jouer" were the panel
# reachable. Space on the page closes it instead: the menu, not a match.
xdotool key Tab Tab space

menu_again() {
  local a b
  a="$(capture menu)" || return 1
  sleep 0.3
  b="$(capture menu)" || return 1
  local coral
  coral="$(count_pixels "${b}" "${TABLE[@]}" "${CORAL}")"
  ((coral > 1000)) || { LAST="no table in ${b}"; return 1; }
  [[ "$(pixel "${b}" 2 2)" == "0 0 0" ]] || { LAST="the background is not black in ${b}"; return 1; }
  local changed
  changed="$(differ "${a}" "${b}" "${TABLE[@]}")"
  LAST="the table does not turn: ${changed} pixels changed between ${a} and ${b}"
  ((changed > 3000))
}
wait_for 15 menu_again || fail "Tab Tab Space on the help page did not return to the menu: ${LAST}"
note "Tab Tab Space closed the help page"

click_at 290 520  # "Aide" again
wait_for 15 help_shown || fail "'Aide' did not show the help page a second time: ${LAST}"
xdotool key Return
wait_for 15 menu_again || fail "Enter on the help page did not return to the menu: ${LAST}"

click_at 290 520
wait_for 15 help_shown || fail "'Aide' did not show the help page a third time: ${LAST}"
click_at 172 300
wait_for 15 menu_again || fail "a click on the help page did not return to the menu: ${LAST}"
pass
