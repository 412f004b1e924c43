#!/usr/bin/env bash
# On an X server with no window manager (a kiosk, a bare X session) nobody answers a fullscreen
# request, so the game covers the screen itself: F11 and --fullscreen fill the screen with the
# view laid out for it, a click on "Jouer" where it is drawn starts play, and Escape and F11
# bring back the whole 345 x 540 window. At two screen sizes.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"

size_is() {
  SIZE="$(xdotool getwindowgeometry "${WIN}" | awk '/Geometry:/ {print $2}')"
  [[ "${SIZE}" == "$1" ]]
}

# The picture is laid out for the window it is in: the panel along its bottom and the table at
# its centre (a view laid out for another size leaves the centre black or the panel off).
whole() {
  local shot w h table
  shot="$(capture whole)" || return 1
  w="$(identify -format '%w' "${shot}")"
  h="$(identify -format '%h' "${shot}")"
  [[ "$(pixel "${shot}" 2 $((h - 20)))" != "0 0 0" ]] ||
    { LAST="no panel along the bottom of ${shot}"; return 1; }
  table="$(count_pixels "${shot}" $((w / 2 - 20)) $((h / 2 - 20)) 40 40 "${CORAL}")"
  ((table > 1000)) || { LAST="the table is not at the centre of ${shot} (${table} of its pixels)"; return 1; }
}

# Play: the board stands still (a turn changes a large part of the view between captures, the
# puck and the computer's paddle a small one) and a white puck is on the table.
playing() {
  local w h view
  SHOT_A="$(capture play)" || return 1
  sleep 0.05
  SHOT_B="$(capture play)" || return 1
  w="$(identify -format '%w' "${SHOT_B}")"
  h="$(identify -format '%h' "${SHOT_B}")"
  view=(0 0 "${w}" $((h - 60)))
  CHANGED="$(differ "${SHOT_A}" "${SHOT_B}" "${view[@]}")"
  ((CHANGED < w * h / 25)) || { LAST="${CHANGED} pixels changed between ${SHOT_A} and ${SHOT_B}"; return 1; }
  [[ -n "$(find_pixel "${SHOT_B}" "${view[@]}" "${WHITISH}")" ]] ||
    { LAST="no puck on the table in ${SHOT_B}"; return 1; }
}

# Real key presses (XTEST) to the focused window: SDL ignores keys sent straight to a window.
send_key() {
  xdotool windowfocus --sync "${WIN}" 2>/dev/null || xdotool windowfocus "${WIN}"
  xdotool key "$1"
}

expect_fullscreen() {
  wait_for 10 size_is "${SCREEN}" || fail "${SCREEN}, $1: the window is ${SIZE}, expected the screen's ${SCREEN}"
  wait_for 10 whole || fail "${SCREEN}, $1: ${LAST}"
}

expect_windowed() {
  wait_for 10 size_is 345x540 || fail "${SCREEN}, $1: the window is ${SIZE}, expected 345x540"
  wait_for 10 whole || fail "${SCREEN}, $1: ${LAST}"
}

click_jouer() {
  local h
  h="${SCREEN#*x}"
  click_at 51 $((h - 20))
  wait_for 20 playing || fail "${SCREEN}, $1: after a click on 'Jouer' at 51,$((h - 20)): ${LAST}"
}

stop_game() {
  kill "${GAME_PID}" 2>/dev/null || true
  wait_game_exit 10 || fail "the game did not end on SIGTERM"
}

for SCREEN in 1920x1080 1280x1024; do
  start_xvfb "${SCREEN}x24"
  ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
    fail "a window manager runs on the private display"

  start_game
  expect_windowed "at start"
  send_key F11
  expect_fullscreen "after F11"
  click_jouer "after F11"
  send_key Escape
  expect_windowed "after Escape"
  send_key F11
  expect_fullscreen "after a second F11"
  send_key F11
  expect_windowed "after F11 in fullscreen"
  stop_game

  unset SDL_VIDEODRIVER WAYLAND_DISPLAY GDK_SCALE
  "${GAME_EXE}" --fullscreen >"${E2E_WORK}/game.log" 2>&1 &
  GAME_PID=$!
  wait_for 30 window_present || fail "${SCREEN}: no window with --fullscreen"
  expect_fullscreen "with --fullscreen"
  click_jouer "with --fullscreen"
  send_key F11
  expect_windowed "after F11 from --fullscreen"
  note "${SCREEN}: fullscreen filled the screen, 'Jouer' started play, Escape and F11 came back"
  stop_game

  kill "${XVFB_PID}" 2>/dev/null || true
  wait "${XVFB_PID}" 2>/dev/null || true
  XVFB_PID=""
done
pass
