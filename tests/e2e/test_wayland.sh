#!/usr/bin/env bash
# Under a Wayland compositor (weston, nested in Xvfb) the game opens its window there, not on the
# X server that is also offered: named and identified as the game, 345 x 540 points drawn at the
# output's scale, under a title bar of its own. At each scale "Jouer" starts play, the paddle
# follows a drag and glides back, F11 goes fullscreen and back, and the title bar's close button
# ends the game with code 0. A WAYLAND_DISPLAY with no compositor behind it, or no libdecor plugin
# to draw the title bar (a file that is not one does not count), leaves it on X11.
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/wayland.sh"
source "$(dirname "$0")/text_edges.sh"
e2e_init "${1:-}"
wayland_init
start_xvfb "${WAYLAND_SCREEN}"

# Starts the game with some environment and waits for its window on the X server, where it should
# go when Wayland cannot give it a proper window: start_on_x <case> [VAR=value...].
start_on_x() {
  X11_CASE="$1"
  shift
  unset SDL_VIDEODRIVER GDK_SCALE
  env "$@" "${GAME_EXE}" >"${E2E_WORK}/game.log" 2>&1 &
  GAME_PID=$!
  wait_for 30 on_x_server || fail "${X11_CASE}: no window on the X server within 30 s"
}
on_x_server() {
  game_alive || fail "${X11_CASE}: the game exited instead of using X11"
  window_present
}

# --- No compositor behind WAYLAND_DISPLAY: the game falls back to the X server --------------------
mkdir -m 700 "${E2E_WORK}/runtime-gone"
start_on_x "no compositor" XDG_RUNTIME_DIR="${E2E_WORK}/runtime-gone" WAYLAND_DISPLAY=wayland-gone
stop_process "${GAME_PID}"
GAME_PID=""
note "no compositor: the window opened on the X server"
# Its window took the X keyboard focus and, gone, left none (no window manager passes it on).
# Keys typed into weston's window reach it only with the focus back on the root window, which
# gives them to the window under the pointer.
root="$(xwininfo -root | awk '/Window id:/ {print $4}')"
xdotool windowfocus "${root}" 2>/dev/null || true
[[ "$(xdotool getwindowfocus 2>/dev/null)" == "$((root))" ]] || fail "could not give the X keyboard focus back to the root window"

# The paddle's regions (harness.sh) are in points; pixel counts scale with the square of the scale.
aquamarine_in() {
  # shellcheck disable=SC2046
  count_pixels "$1" $(region "${@:2}") "${AQUAMARINE}"
}

for scale in 1 2; do
  start_weston "${scale}"
  start_wayland_game
  area=$((scale * scale))

  # --- On Wayland, as the game --------------------------------------------------------------------
  [[ "${TOPLEVEL_LABEL}" == "top-level window 'Rinkado' of io.github.rinkado.Rinkado" ]] ||
    fail "at scale ${scale} weston shows the game as: ${TOPLEVEL_LABEL}"
  on_x="$(xdotool search --name '^Rinkado$' 2>/dev/null || true)"
  [[ -z "${on_x}" ]] || fail "at scale ${scale} the game also has a window on the X server (${on_x})"

  # --- Its size: points in the scene graph, pixels in the output ----------------------------------
  read -r x0 y0 x1 y1 <<<"${TOPLEVEL_BOX}"
  (((x1 - x0) == 345 && (y1 - y0) == 540)) ||
    fail "at scale ${scale} the window is $((x1 - x0))x$((y1 - y0)) points, expected 345x540"
  expected="$((345 * scale))x$((540 * scale))"
  [[ "${CLIENT[2]}x${CLIENT[3]}" == "${expected}" ]] ||
    fail "at scale ${scale} the client area is ${CLIENT[2]}x${CLIENT[3]} pixels in ${SHOT}, expected ${expected}"
  # The picture found is the surface weston placed, not something else of that colour.
  [[ "${CLIENT[0]} ${CLIENT[1]}" == "$((x0 * scale)) $((y0 * scale))" ]] ||
    fail "at scale ${scale} the window's picture is at ${CLIENT[0]},${CLIENT[1]}, weston placed it at $((x0 * scale)),$((y0 * scale))"
  # shellcheck disable=SC2046
  edges="$(text_edge_width "${SHOT}" $(region "${JOUER_LABEL[@]}"))"
  if ((scale == 1)); then
    plain_edges="${edges}"
  else
    as_sharp "${edges}" "${plain_edges}" ||
      fail "at scale ${scale} the 'Jouer' label's edges are ${edges} pixels wide in ${SHOT}, ${plain_edges} at scale 1: blown up, not drawn at size"
  fi
  # Drawn at full pixel size: the 40-point panel is 40 x scale pixels high.
  ((PANEL_ROWS == 40 * scale)) || fail "at scale ${scale} the panel is ${PANEL_ROWS} pixels high, expected $((40 * scale))"

  # --- The title bar: over the client area, as wide, with the title in it -------------------------
  ((TITLE_BAR[0] == CLIENT[0] && TITLE_BAR[2] == CLIENT[2])) ||
    fail "at scale ${scale} the title bar (${TITLE_BAR[*]}) is not as wide as the window (${CLIENT[*]})"
  ((TITLE_BAR[3] >= 16 * scale)) || fail "at scale ${scale} the title bar is only ${TITLE_BAR[3]} pixels high"
  title_text="$(count_pixels "${SHOT}" $((TITLE_BAR[0] + TITLE_BAR[2] / 3)) "${TITLE_BAR[1]}" \
    $((TITLE_BAR[2] / 3)) "${TITLE_BAR[3]}" "${LIGHT}")"
  ((title_text > 40 * area)) || fail "at scale ${scale} no title written in the title bar of ${SHOT}"
  # Never smaller than the panel's controls (337 x 40), which the title bar comes on top of.
  minimum="$(requested_minimum)"
  [[ "${minimum}" == "337 $((40 + TITLE_BAR[3] / scale))" ]] ||
    fail "at scale ${scale} the window's minimum size is '${minimum}' points, expected 337 by 40 and the title bar's $((TITLE_BAR[3] / scale))"
  note "scale ${scale}: ${CLIENT[2]}x${CLIENT[3]} pixels at ${CLIENT[0]},${CLIENT[1]} under a ${TITLE_BAR[3]}-pixel title bar, text edges ${edges} pixels wide"

  # --- "Jouer" starts play: the board stops, the paddle waits at the centre, a puck is served -----
  click_point 51 520
  park_pointer
  board_still_with_puck() {
    SHOT_A="$(capture_output play)" || return 1
    sleep 0.05
    SHOT_B="$(capture_output play)" || return 1
    # shellcheck disable=SC2046
    CHANGED="$(differ "${SHOT_A}" "${SHOT_B}" $(region "${TABLE[@]}"))"
    ((CHANGED < 8000 * area)) || { LAST="${CHANGED} pixels changed between ${SHOT_A} and ${SHOT_B}"; return 1; }
    (($(aquamarine_in "${SHOT_B}" "${CENTRE[@]}") > 200 * area)) ||
      { LAST="player's paddle not at the centre of the near end in ${SHOT_B}"; return 1; }
    # shellcheck disable=SC2046
    PUCK="$(find_pixel "${SHOT_B}" $(region "${TABLE[@]}") "${WHITISH}")"
    [[ -n "${PUCK}" ]] || { LAST="no white puck on the table in ${SHOT_B}"; return 1; }
    LAST="puck at ${PUCK}, too near the paddle, in ${SHOT_B}"
    # Far enough up the table for a press on the paddle to miss it.
    (($(awk '{print $2}' <<<"${PUCK}") < $(at 0 260 | awk '{print $2}')))
  }
  wait_for 30 board_still_with_puck || fail "at scale ${scale}, after 'Jouer': ${LAST}"
  note "scale ${scale}: playing (${CHANGED} pixels changed between captures), puck at ${PUCK}"

  # --- A drag moves the paddle to the right cushion; released, it glides back ---------------------
  point_to 172 419 mousedown 1
  for x in $(seq 180 10 300); do
    point_to "${x}" 419
    sleep 0.02
  done
  paddle_on_the_right() {
    local shot right centre past
    shot="$(capture_output dragged)" || return 1
    right="$(aquamarine_in "${shot}" "${RIGHT[@]}")"
    centre="$(aquamarine_in "${shot}" "${CENTRE[@]}")"
    past="$(aquamarine_in "${shot}" "${PAST_CUSHION[@]}")"
    LAST="${right} paddle pixels right of centre, ${centre} at the centre, ${past} past the cushion, in ${shot}"
    ((right > 400 * area && centre == 0 && past == 0))
  }
  wait_for 10 paddle_on_the_right || { xdotool mouseup 1; fail "at scale ${scale} the drag did not move the paddle: ${LAST}"; }
  xdotool mouseup 1
  sleep 0.4
  paddle_back_at_centre() {
    local shot right centre
    shot="$(capture_output released)" || return 1
    right="$(aquamarine_in "${shot}" "${RIGHT[@]}")"
    centre="$(aquamarine_in "${shot}" "${CENTRE[@]}")"
    LAST="${right} paddle pixels right of centre, ${centre} at the centre, in ${shot}"
    ((centre > 200 * area && right == 0))
  }
  wait_for 5 paddle_back_at_centre || fail "at scale ${scale} the paddle did not glide back after the release: ${LAST}"
  note "scale ${scale}: the paddle followed the drag and glided back"

  # --- F11: the whole output, without the title bar; F11 again: the window as it was --------------
  placed="${TOPLEVEL_BOX}"
  # Real key presses (XTEST) into weston's window, under the pointer; weston hands them to the game,
  # which has its keyboard focus since the clicks.
  xdotool key F11
  fullscreen() {
    toplevel_of_game || return 1
    LAST="the window is at ${TOPLEVEL_BOX} points"
    [[ "${TOPLEVEL_BOX}" == "0 0 ${OUTPUT_W} ${OUTPUT_H}" ]] || return 1
    local shot panel bottom
    shot="$(capture_output fullscreen)" || return 1
    bottom=$((OUTPUT_H * scale - 20 * scale))
    panel="$(count_pixels "${shot}" 0 "${bottom}" $((OUTPUT_W * scale)) 1 "${PANEL}")"
    LAST="the panel covers ${panel} pixels of the output's row ${bottom} in ${shot}"
    # The buttons and the slider take their share of the row; the rest is the panel.
    ((panel > OUTPUT_W * scale / 2)) || return 1
    LAST="a title bar is still drawn in ${shot}"
    ! locate_window "${shot}"
  }
  wait_for 10 fullscreen || fail "at scale ${scale} F11 did not fill the output: ${LAST}"
  xdotool key F11
  windowed() {
    toplevel_of_game || return 1
    LAST="the window is at ${TOPLEVEL_BOX} points, was at ${placed}"
    [[ "${TOPLEVEL_BOX}" == "${placed}" ]] || return 1
    SHOT="$(capture_output windowed)" || return 1
    locate_window "${SHOT}" || return 1
    LAST="the client area is ${CLIENT[2]}x${CLIENT[3]} pixels in ${SHOT}"
    [[ "${CLIENT[2]}x${CLIENT[3]}" == "${expected}" ]]
  }
  wait_for 10 windowed || fail "at scale ${scale} the second F11 did not bring the window back: ${LAST}"
  note "scale ${scale}: F11 filled the output, F11 brought the window back"

  # --- The close button, clicked, ends the game as closing it should ------------------------------
  close_button="$(locate_close_button "${SHOT}")"
  [[ -n "${close_button}" ]] || fail "at scale ${scale} no close button in the title bar of ${SHOT}"
  read -r cx cy <<<"${close_button}"
  xdotool mousemove --window "${WESTON_WIN}" "${cx}" "${cy}" click 1
  wait_game_exit 10 || fail "at scale ${scale} a click on the close button (${cx},${cy} in ${SHOT}) did not end the game"
  ((GAME_CODE == 0)) || fail "at scale ${scale} after the close button the game exited with ${GAME_CODE}"
  note "scale ${scale}: the close button at ${cx},${cy} ended the game with code 0"
  stop_weston
done

# --- No title bar to be had: without libdecor's plugin the game keeps to X11 and says why ---------
start_weston 1
# What only looks like a plugin does not count: a file named like one, a library of another kind.
mkdir "${E2E_WORK}/no-plugins" "${E2E_WORK}/fake-plugins"
echo "not a plugin" >"${E2E_WORK}/fake-plugins/libdecor-cairo.so"
cp "$(ldd "${GAME_EXE}" | awk '$1 ~ /^libm\.so/ { print $3 }')" "${E2E_WORK}/fake-plugins/libdecor-fake.so"
for folder in no-plugins fake-plugins; do
  start_on_x "${folder}" LIBDECOR_PLUGIN_DIR="${E2E_WORK}/${folder}"
  ! toplevel_of_game || fail "${folder}: the game also opened a window on weston"
  grep -q "libdecor-0-plugin-1-cairo" "${E2E_WORK}/game.log" ||
    fail "${folder}: the game did not name the package that draws title bars"
  note "${folder}: on the X server, saying: $(head -n 1 "${E2E_WORK}/game.log")"
  stop_process "${GAME_PID}"
  GAME_PID=""
done
# A plugin folder that cannot be read (here a file in its place, which refuses root too) is no
# plugin to install: the game says what it found.
start_on_x "unreadable plugin folder" LIBDECOR_PLUGIN_DIR="${E2E_WORK}/fake-plugins/libdecor-cairo.so"
said="$(cat "${E2E_WORK}/game.log")"
[[ "${said}" == "rinkado: libdecor's plugin folder ${E2E_WORK}/fake-plugins/libdecor-cairo.so cannot be read (Not a directory), so a Wayland window would have no title bar here and the game plays through X11 instead." ]] ||
  fail "unreadable plugin folder: the game said '${said}'"
note "unreadable plugin folder: on the X server, saying so"
pass
