# Shared helpers of the Windows packages' tests: tests/e2e/harness.sh's private Xvfb, captures and
# probes, plus a Wine prefix and a HOME of the test's own, and the Windows game started in them.
# Sourced by tests/windows/test_*.sh after harness.sh; wineserver ends in the trap.
# shellcheck shell=bash

# The work folder and the tools (harness.sh's e2e_init wants a Linux executable).
wine_init() {
  local tool
  for tool in wine wineboot wineserver unzip Xvfb xdotool xdpyinfo import convert compare od awk; do
    command -v "${tool}" >/dev/null 2>&1 ||
      fail "${tool} is missing: run scripts/install-deps.sh windows and scripts/install-deps.sh test"
  done
  E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/rinkado-${E2E_NAME}.XXXXXX")"
  # A home of the test's own: ALSA's default device there is a file behind a null device, so
  # Wine's sound (WASAPI over ALSA) opens with no sound card, and what it plays can be seen.
  export HOME="${E2E_WORK}/home"
  mkdir -p "${HOME}"
  SOUND_FILE="${E2E_WORK}/sound.raw"
  printf 'pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' "${SOUND_FILE}" \
    >"${HOME}/.asoundrc"
  export WINEPREFIX="${E2E_WORK}/wine" WINEDEBUG=-all
  # No menu entries or file associations written into the host's desktop.
  export WINEDLLOVERRIDES="winemenubuilder.exe=d"
  unset SDL_AUDIODRIVER SDL_VIDEODRIVER WAYLAND_DISPLAY GDK_SCALE RINKADO_FONT RINKADO_ASSETS
  trap wine_cleanup EXIT
  start_xvfb
  # A new prefix takes about 13 s; a cold machine more.
  timeout -s KILL 180 wineboot -i >"${E2E_WORK}/wineboot.log" 2>&1 || fail "wineboot -i failed or hung"
  timeout -s KILL 60 wineserver -w || true
}

wine_cleanup() {
  if [[ -n "${WINEPREFIX:-}" && -d "${WINEPREFIX}" ]]; then
    timeout -s KILL 20 wineserver -k 2>/dev/null || true
  fi
  e2e_cleanup
}

# Starts a Windows program as a player would (its folder is not the current one) and waits for
# the game's window and its first picture: start_wine_game <path of rinkado.exe>.
start_wine_game() {
  (cd "${HOME}" && exec timeout -s KILL 600 wine "$1") >"${E2E_WORK}/game.log" 2>&1 &
  # shellcheck disable=SC2034  # harness.sh's, read by its helpers
  GAME_PID=$!
  local deadline=$((SECONDS + 90))
  until window_present; do
    game_alive || fail "the game exited before opening its window"
    ((SECONDS < deadline)) || fail "no window named 'Rinkado' within 90 s"
    sleep 0.2
  done
  wait_for 60 panel_painted || fail "the window stayed unpainted for 60 s"
}

# Gives the game the keyboard, which xdotool's keys go to.
focus_game() {
  xdotool windowfocus --sync "${WIN}" 2>/dev/null || xdotool windowfocus "${WIN}"
  [[ "$(xdotool getwindowfocus 2>/dev/null)" == "${WIN}" ]] || fail "could not give the game the keyboard focus"
}

# Ctrl+Q ends the game with exit code 0.
quit_with_ctrl_q() {
  focus_game
  xdotool key ctrl+q
  wait_game_exit 30 || fail "Ctrl+Q did not end the game within 30 s"
  ((GAME_CODE == 0)) || fail "the game ended with exit code ${GAME_CODE} after Ctrl+Q"
}
