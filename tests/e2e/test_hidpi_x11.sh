#!/usr/bin/env bash
# On an X11 desktop at scale 2, said either by Xft.dpi 192 in the root window's resources or by
# GDK_SCALE=2, the game opens at 690 x 1080 pixels with a minimum size of twice the panel's,
# draws its text at that size (as sharp as at 96 dpi, not a smaller picture blown up), and a click
# on "Jouer" where it is drawn starts play. A larger scale (GDK_SCALE=4, a dpi of 1e9 or past a
# double's range) does the same on this 1080-line screen: 2 is the largest at which it fits.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/text_edges.sh"
e2e_init "${1:-}"
start_xvfb 1920x1080x24

size_of() {
  xdotool getwindowgeometry "${WIN}" | awk '/Geometry:/ {print $2}'
}

# A place or region of the plain window, in the window twice the size: doubled <numbers...>.
doubled() {
  local v
  for v in "$@"; do echo $((v * 2)); done
}

stop_game() {
  kill "${GAME_PID}" 2>/dev/null || true
  wait_game_exit 10 || fail "the game did not end on SIGTERM"
}

# --- At 96 dpi: the text to compare with ----------------------------------------------------------
start_game
plain="$(capture plain)"
plain_width="$(text_edge_width "${plain}" "${JOUER_LABEL[@]}")"
[[ "${plain_width}" != none ]] || fail "no 'Jouer' label found in ${plain}"
stop_game

# The measure tells text drawn at twice the size from a picture blown up twice: the plain
# capture scaled up must not pass for sharp.
blown_up="${E2E_WORK}/plain-blown-up.png"
convert "${plain}" -scale 200% "${blown_up}"
# shellcheck disable=SC2046
blown_up_width="$(text_edge_width "${blown_up}" $(doubled "${JOUER_LABEL[@]}"))"
! as_sharp "${blown_up_width}" "${plain_width}" ||
  fail "the edge measure passes the 96-dpi picture blown up (${blown_up_width} against ${plain_width} pixels)"
note "text edges at 96 dpi ${plain_width} pixels wide, blown up 2x ${blown_up_width}"

# --- At scale 2, each way a desktop says it, and past it ------------------------------------------
# how the scale is said | the X resources on the root window (empty: none) | the environment
CASES=(
  $'Xft.dpi 192|Xft.dpi:\t192|'
  "GDK_SCALE=2||GDK_SCALE=2"
  "GDK_SCALE=4||GDK_SCALE=4"
  $'Xft.dpi 1e9|Xft.dpi:\t1e9|'
  $'Xft.dpi 1e999|Xft.dpi:\t1e999|'
)
for entry in "${CASES[@]}"; do
  IFS='|' read -r label resources environment <<<"${entry}"
  if [[ -n "${resources}" ]]; then
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "${resources}"$'\n'
  else
    xprop -root -remove RESOURCE_MANAGER
  fi

  unset SDL_VIDEODRIVER WAYLAND_DISPLAY GDK_SCALE
  # shellcheck disable=SC2086  # the environment is one word or none
  env ${environment} "${GAME_EXE}" >"${E2E_WORK}/game.log" 2>&1 &
  GAME_PID=$!
  on_screen() { game_alive || fail "${label}: the game exited before opening its window"; window_present; }
  wait_for 30 on_screen || fail "${label}: no window named 'Rinkado' within 30 s"
  # Painted: the panel at the foot of the doubled window.
  panel_shown() {
    local shot
    shot="$(capture shown)" || return 1
    [[ "$(pixel "${shot}" 4 1040)" != "0 0 0" ]]
  }
  wait_for 30 panel_shown || fail "${label}: no panel painted at the foot of the window"

  size="$(size_of)"
  [[ "${size}" == 690x1080 ]] || fail "${label}: the client area is ${size}, expected 690x1080"
  hints="$(xprop -id "${WIN}" WM_NORMAL_HINTS)"
  minimum="$(awk '/minimum size:/ { print $(NF - 2) "x" $NF }' <<<"${hints}")"
  [[ "${minimum}" == 674x80 ]] || fail "${label}: minimum size ${minimum}, expected 674x80"

  shot="$(capture label)"
  # shellcheck disable=SC2046
  width="$(text_edge_width "${shot}" $(doubled "${JOUER_LABEL[@]}"))"
  as_sharp "${width}" "${plain_width}" ||
    fail "${label}: the 'Jouer' label's edges are ${width} pixels wide in ${shot}, ${plain_width} at 96 dpi: blown up, not drawn at size"
  note "${label}: ${size}, minimum ${minimum}, text edges ${width} pixels wide"

  # "Jouer", clicked where it is drawn, starts play: the board stops (a turn changes tens of
  # thousands of pixels, play a few thousand), the paddle waits at the centre of the near end and a
  # puck is on the table. Counts of pixels are four times those of the plain window.
  # shellcheck disable=SC2046
  click_at $(doubled 51 520)
  playing() {
    SHOT_A="$(capture play)" || return 1
    sleep 0.05
    SHOT_B="$(capture play)" || return 1
    # shellcheck disable=SC2046
    CHANGED="$(differ "${SHOT_A}" "${SHOT_B}" $(doubled "${TABLE[@]}"))"
    ((CHANGED < 4 * 8000)) || { LAST="${CHANGED} pixels changed between ${SHOT_A} and ${SHOT_B}"; return 1; }
    # shellcheck disable=SC2046
    (($(count_pixels "${SHOT_B}" $(doubled 160 412 25 14) "${AQUAMARINE}") > 4 * 200)) ||
      { LAST="player's paddle not at the centre of the near end in ${SHOT_B}"; return 1; }
    # shellcheck disable=SC2046
    [[ -n "$(find_pixel "${SHOT_B}" $(doubled "${TABLE[@]}") "${WHITISH}")" ]] ||
      { LAST="no puck on the table in ${SHOT_B}"; return 1; }
  }
  wait_for 20 playing || fail "${label}: after a click on 'Jouer' at $(doubled 51 520 | paste -sd,): ${LAST}"
  note "${label}: 'Jouer' started play"
  stop_game
done
pass
