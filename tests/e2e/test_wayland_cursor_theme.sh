#!/usr/bin/env bash
# Under a Wayland compositor (weston, nested in Xvfb) on a system with no cursor theme, the game
# plays on: a press on the paddle (where it asks for the hand) and a drag move it, and it glides
# back. XCURSOR_PATH naming a folder of the test's own hides every installed theme, so each case
# holds on any machine: no theme at all (the cursors built into the library, no hand; with
# XCURSOR_THEME unset or naming a theme that is nowhere), and a default theme with one cursor only
# (neither the arrow nor the hand).
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/wayland.sh"
e2e_init "${1:-}"
wayland_init
start_xvfb "${WAYLAND_SCREEN}"
start_weston 1

# A one-pixel Xcursor file, written as bytes: the header, one table entry, one image chunk, in
# little-endian words.
write_xcursor() {
  local words=(
    0x72756358 16 0x10000 1                # "Xcur", header size, version, entries
    0xfffd0002 1 28                        # an image of nominal size 1, at byte 28
    36 0xfffd0002 1 1 1 1 0 0 0 0xff000000 # its header, 1 x 1, hot spot, delay; its pixel
  )
  local word bytes=""
  for word in "${words[@]}"; do
    bytes+="$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((word & 255)) $((word >> 8 & 255)) \
      $((word >> 16 & 255)) $((word >> 24 & 255)))"
  done
  # shellcheck disable=SC2059  # the escapes are the format
  printf "${bytes}" >"$1"
}

mkdir "${E2E_WORK}/no-themes"
mkdir -p "${E2E_WORK}/one-cursor/default/cursors"
write_xcursor "${E2E_WORK}/one-cursor/default/cursors/xterm"

# case | XCURSOR_PATH | XCURSOR_THEME ("-" unset)
cases=(
  "no theme|${E2E_WORK}/no-themes|-"
  "no theme, a bogus XCURSOR_THEME|${E2E_WORK}/no-themes|rinkado-no-such-theme"
  "a default theme without arrow or hand|${E2E_WORK}/one-cursor|-"
)
for row in "${cases[@]}"; do
  IFS='|' read -r theme path name <<<"${row}"
  # weston and its shell keep their own cursors; only the game looks in the test's folder.
  export XCURSOR_PATH="${path}"
  if [[ "${name}" == - ]]; then unset XCURSOR_THEME; else export XCURSOR_THEME="${name}"; fi
  start_wayland_game
  unset XCURSOR_PATH XCURSOR_THEME

  click_point 51 520 # "Jouer"
  park_pointer
  ready_to_press() {
    game_alive || fail "${theme}: the game died after 'Jouer'"
    local shot puck
    shot="$(capture_output ready)" || return 1
    # shellcheck disable=SC2046
    (($(count_pixels "${shot}" $(region "${CENTRE[@]}") "${AQUAMARINE}") > 200)) ||
      { LAST="paddle not at the centre in ${shot}"; return 1; }
    # shellcheck disable=SC2046
    puck="$(find_pixel "${shot}" $(region "${TABLE[@]}") "${WHITISH}")"
    [[ -n "${puck}" ]] || { LAST="no puck on the table in ${shot}"; return 1; }
    LAST="puck at ${puck}, too near the paddle, in ${shot}"
    (($(awk '{print $2}' <<<"${puck}") < $(at 0 260 | awk '{print $2}')))
  }
  wait_for 30 ready_to_press || fail "${theme}: never ready to press on the paddle: ${LAST}"

  # The press on the paddle is where the game asks for the hand cursor.
  point_to 172 419 mousedown 1
  for x in $(seq 180 10 300); do
    point_to "${x}" 419
    sleep 0.02
  done
  paddle_on_the_right() {
    game_alive || { xdotool mouseup 1; fail "${theme}: the game died as the paddle was pressed ($(tail -n 1 "${E2E_WORK}/game.log"))"; }
    local shot right centre
    shot="$(capture_output dragged)" || return 1
    # shellcheck disable=SC2046
    right="$(count_pixels "${shot}" $(region "${RIGHT[@]}") "${AQUAMARINE}")"
    # shellcheck disable=SC2046
    centre="$(count_pixels "${shot}" $(region "${CENTRE[@]}") "${AQUAMARINE}")"
    LAST="${right} paddle pixels right of centre, ${centre} at the centre, in ${shot}"
    ((right > 400 && centre == 0))
  }
  wait_for 10 paddle_on_the_right || { xdotool mouseup 1; fail "${theme}: the drag did not move the paddle: ${LAST}"; }
  xdotool mouseup 1
  sleep 0.4
  paddle_home() {
    game_alive || fail "${theme}: the game died after the release"
    local shot right centre
    shot="$(capture_output released)" || return 1
    # shellcheck disable=SC2046
    right="$(count_pixels "${shot}" $(region "${RIGHT[@]}") "${AQUAMARINE}")"
    # shellcheck disable=SC2046
    centre="$(count_pixels "${shot}" $(region "${CENTRE[@]}") "${AQUAMARINE}")"
    LAST="${right} paddle pixels right of centre, ${centre} at the centre, in ${shot}"
    ((centre > 200 && right == 0))
  }
  wait_for 5 paddle_home || fail "${theme}: the paddle did not glide back: ${LAST}"
  # Over the paddle and off it again, with no button held.
  point_to 172 419
  sleep 0.2
  park_pointer
  sleep 0.2
  game_alive || fail "${theme}: the game died as the pointer passed over the paddle"
  grep -q . "${E2E_WORK}/game.log" && fail "${theme}: the game printed: $(head -n 1 "${E2E_WORK}/game.log")"
  note "${theme}: the paddle was pressed, dragged and glided back"

  stop_process "${GAME_PID}"
  wait "${GAME_PID}" 2>/dev/null || true
  GAME_PID=""
done
pass
