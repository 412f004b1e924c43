#!/usr/bin/env bash
# In play, dragging the player's paddle to the right moves it there (it follows the pointer
# along the near end and stops at the right cushion), and on release it glides back to the centre.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
start_game


click_at 51 520  # "Jouer"

# The pointer goes to x 300, past the point where the paddle meets the cushion (about 282).

# Ready to press: playing (paddle at the centre) with the puck far up the table, so that the
# press lands on the paddle and not on the puck passing over it.
ready_to_press() {
  local shot
  shot="$(capture ready)" || return 1
  local centre
  centre="$(count_pixels "${shot}" "${CENTRE[@]}" "${AQUAMARINE}")"
  ((centre > 200)) || { LAST="paddle not at the centre in ${shot}"; return 1; }
  local puck
  puck="$(find_pixel "${shot}" 0 60 345 400 "${WHITISH}")"
  [[ -n "${puck}" ]] || { LAST="no puck in ${shot}"; return 1; }
  LAST="puck at ${puck}, too near the paddle, in ${shot}"
  (($(awk '{print $2}' <<<"${puck}") < 260))
}
wait_for 30 ready_to_press || fail "never ready to drag: ${LAST}"

xdotool mousemove --window "${WIN}" 172 419 mousedown 1
for x in $(seq 180 10 300); do
  xdotool mousemove --window "${WIN}" "${x}" 419
  sleep 0.02
done

paddle_on_the_right() {
  local shot
  shot="$(capture dragged)" || return 1
  local right centre past
  right="$(count_pixels "${shot}" "${RIGHT[@]}" "${AQUAMARINE}")"
  centre="$(count_pixels "${shot}" "${CENTRE[@]}" "${AQUAMARINE}")"
  past="$(count_pixels "${shot}" "${PAST_CUSHION[@]}" "${AQUAMARINE}")"
  LAST="${right} paddle pixels right of centre, ${centre} at the centre, ${past} past the cushion, in ${shot}"
  ((right > 400 && centre == 0 && past == 0))
}
wait_for 10 paddle_on_the_right || { xdotool mouseup 1; fail "the drag did not move the paddle: ${LAST}"; }
note "dragged: ${LAST}"

released=${EPOCHREALTIME}
xdotool mouseup 1
sleep 0.4

# The glide takes 0.2 s; the poll only covers a slow machine's late paints.
wait_for 5 paddle_back_at_centre || fail "the paddle did not glide back after the release: ${LAST}"
note "back at the centre in a capture $(awk -v a="${released}" -v b="${EPOCHREALTIME}" 'BEGIN { printf "%.2f", b - a }') s after the release"
pass
