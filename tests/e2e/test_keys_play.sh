#!/usr/bin/env bash
# A match played with the keyboard alone: Tab and Enter press "Jouer", holding Right moves the
# player's paddle to the right (never past the cushion), letting go glides it back to the centre,
# and a whole point is played to its end (the score changes). The pointer is never used.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
start_game

# The score label in the panel, above the difficulty bar.
SCORE=(104 501 128 14)

xdotool windowfocus --sync "${WIN}" 2>/dev/null || xdotool windowfocus "${WIN}"
[[ "$(xdotool getwindowfocus 2>/dev/null)" == "${WIN}" ]] || fail "could not give the game the keyboard focus"
# Tab focuses "Jouer", the first control in tab order; Enter presses it.
xdotool key Tab
xdotool key Return

playing() {
  capture_twice play 0.05 || return 1
  # A turn of the board changes tens of thousands of pixels between captures.
  ((CHANGED < 8000)) || { LAST="${CHANGED} pixels changed between ${SHOT_A} and ${SHOT_B}: still the menu"; return 1; }
  local centre puck
  centre="$(count_pixels "${SHOT_B}" "${CENTRE[@]}" "${AQUAMARINE}")"
  ((centre > 200)) || { LAST="player's paddle not at the centre in ${SHOT_B}"; return 1; }
  puck="$(find_pixel "${SHOT_B}" "${TABLE[@]}" "${WHITISH}")"
  [[ -n "${puck}" ]] || { LAST="no puck on the table in ${SHOT_B}"; return 1; }
}
wait_for 20 playing || fail "Tab and Enter did not start a match: ${LAST}"
START_SHOT="${SHOT_B}"
note "a match started from the keyboard"

xdotool keydown Right

paddle_on_the_right() {
  local shot right centre past
  shot="$(capture held)" || return 1
  right="$(count_pixels "${shot}" "${RIGHT[@]}" "${AQUAMARINE}")"
  centre="$(count_pixels "${shot}" "${CENTRE[@]}" "${AQUAMARINE}")"
  past="$(count_pixels "${shot}" "${PAST_CUSHION[@]}" "${AQUAMARINE}")"
  ((past == 0)) || fail "the paddle went past the right cushion: ${past} of its pixels there in ${shot}"
  LAST="${right} paddle pixels right of centre, ${centre} at the centre, in ${shot}"
  ((right > 400 && centre == 0))
}
wait_for 10 paddle_on_the_right || fail "holding Right did not move the paddle: ${LAST}"
note "Right held: ${LAST}"
# Held on, it stays at the cushion: the whole travel takes half a second.
sleep 0.8
paddle_on_the_right || fail "the paddle did not stay at the right while Right was held: ${LAST}"

released=${EPOCHREALTIME}
xdotool keyup Right

# The glide takes 0.2 s; the poll only covers a slow machine's late paints.
wait_for 5 paddle_back_at_centre || fail "the paddle did not glide back after Right was let go: ${LAST}"
note "back at the centre in a capture $(awk -v a="${released}" -v b="${EPOCHREALTIME}" 'BEGIN { printf "%.2f", b - a }') s after the release"

# The point goes on to a goal at one end or the other; the label then shows the new score.
score_changed() {
  local shot changed
  shot="$(capture score)" || return 1
  changed="$(differ "${START_SHOT}" "${shot}" "${SCORE[@]}")"
  LAST="${changed} pixels of the score changed, in ${shot}"
  ((changed > 20))
}
wait_for 90 score_changed || fail "no point ended: ${LAST}"
note "a point was played to its end: ${LAST}"
pass
