#!/usr/bin/env bash
# Every way the game can fail to start ends with exit code 1 and exactly one line on stderr,
# the game's own sentence: no raw X error dump, no driver's or library's chatter before it.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb

game="$(lone_game_copy)"
cd "${E2E_WORK}"
nowhere="$(unused_display)"

# Files the player may not read. Root reads everything, so as root those cases run the game as
# nobody (who must be able to reach the copy); the advice must be about rights, not installing.
chmod 755 "${E2E_WORK}" "$(dirname "${game}")"
as_player=()
if ((EUID == 0)); then
  as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
mkdir -m 0777 "${E2E_WORK}/cache"
mkdir -m 0755 "${E2E_WORK}/private"
cp "${E2E_TEXTURE}" "${E2E_WORK}/private/font.ttf"  # never opened: its rights refuse it first
chmod 000 "${E2E_WORK}/private/font.ttf"
mkdir -m 0755 "${E2E_WORK}/locked"
cp "${E2E_TEXTURE}" "${E2E_WORK}/locked/stone.png"
chmod 000 "${E2E_WORK}/locked"
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"${E2E_WORK}/no-fonts.conf"

# case | what the one line must contain
cases=(
  "no-gl-driver|OpenGL 3.3 is not available"
  "indirect-gl|OpenGL 3.3 is not available"
  "unopenable-display|display ${nowhere} could not be opened"
  # The display is fine there: the sentence must blame the driver asked for, not the display.
  "unknown-video-driver|video driver 'bogus', which does not exist"
  "wayland-without-compositor|video driver 'wayland' named by SDL_VIDEODRIVER could not start"
  "x11-without-display|display ${nowhere} could not be opened"
  "texture-before-window|stone.png was not found"
  # Names from outside are shown escaped: no escape reaches the terminal, no newline splits the
  # sentence, no bidirectional override turns it around.
  'names-escaped|/x\x1b[2J\x0ay'
  'display-escaped|display :9\xe2\x80\xae could not be opened'
  # The advice fits the cause: the player's own setting or a file's rights, not a package.
  "fontconfig-finds-nothing|fontconfig set-up FONTCONFIG_FILE gives (${E2E_WORK}/no-fonts.conf): correct it"
  "named-font-missing|No font file at ${E2E_WORK}/none.ttf, which RINKADO_FONT names"
  "font-unreadable|font ${E2E_WORK}/private/font.ttf: Permission denied: make it readable"
  "texture-folder-unreadable|${E2E_WORK}/locked/stone.png: Permission denied"
  "dummy-video-driver|video driver 'dummy' named by SDL_VIDEODRIVER draws no OpenGL"
)
for entry in "${cases[@]}"; do
  kind="${entry%%|*}"
  expected="${entry#*|}"
  rm -f "$(dirname "${game}")/stone.png"
  cp "${E2E_TEXTURE}" "$(dirname "${game}")/stone.png"
  env_args=(-u RINKADO_ASSETS -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY)
  case "${kind}" in
    no-gl-driver) env_args+=(LIBGL_DRIVERS_PATH=/nonexistent) ;;
    # The server refuses an indirect GLX context with an X protocol error.
    indirect-gl) env_args+=(LIBGL_ALWAYS_INDIRECT=1) ;;
    # Without a runtime directory the Wayland client library complains on the way.
    unopenable-display) env_args+=(-u XDG_RUNTIME_DIR "DISPLAY=${nowhere}") ;;
    unknown-video-driver) env_args+=(SDL_VIDEODRIVER=bogus) ;;
    # A runtime folder with no compositor's socket in it.
    wayland-without-compositor)
      mkdir -m 0700 "${E2E_WORK}/runtime"
      env_args+=(SDL_VIDEODRIVER=wayland "XDG_RUNTIME_DIR=${E2E_WORK}/runtime")
      ;;
    x11-without-display) env_args+=(SDL_VIDEODRIVER=x11 "DISPLAY=${nowhere}") ;;
    # The texture is read before any window is asked for: its message wins over the display's.
    texture-before-window)
      rm -f "$(dirname "${game}")/stone.png"
      env_args+=("DISPLAY=${nowhere}")
      ;;
    names-escaped)
      rm -f "$(dirname "${game}")/stone.png"
      env_args+=($'RINKADO_ASSETS=/x\e[2J\ny')
      ;;
    # U+202E as its UTF-8 bytes: bash's \u escape needs a UTF-8 locale, which a bare root lacks.
    display-escaped) env_args+=(-u XDG_RUNTIME_DIR $'DISPLAY=:9\xe2\x80\xae') ;;
    fontconfig-finds-nothing) env_args+=("FONTCONFIG_FILE=${E2E_WORK}/no-fonts.conf") ;;
    named-font-missing) env_args+=("RINKADO_FONT=${E2E_WORK}/none.ttf") ;;
    font-unreadable) env_args+=("RINKADO_FONT=${E2E_WORK}/private/font.ttf") ;;
    texture-folder-unreadable)
      rm -f "$(dirname "${game}")/stone.png"
      env_args+=("RINKADO_ASSETS=${E2E_WORK}/locked")
      ;;
    dummy-video-driver) env_args+=(SDL_VIDEODRIVER=dummy) ;;
  esac
  case "${kind}" in
    font-unreadable | texture-folder-unreadable)
      env_args+=("XDG_CACHE_HOME=${E2E_WORK}/cache" "HOME=${E2E_WORK}/cache")
      env_args+=("${as_player[@]}")
      ;;
  esac
  err="${E2E_WORK}/${kind}.err"
  code=0
  timeout -s KILL 20 env "${env_args[@]}" "${game}" >"${E2E_WORK}/${kind}.out" 2>"${err}" || code=$?
  ((code == 1)) || fail "${kind}: exit code ${code}, expected 1; stderr: $(cat "${err}")"
  [[ ! -s "${E2E_WORK}/${kind}.out" ]] || fail "${kind}: wrote to stdout: $(head -c 200 "${E2E_WORK}/${kind}.out")"
  (($(wc -l <"${err}") == 1)) || fail "${kind}: expected one line on stderr, got: $(cat "${err}")"
  grep -Eq '^rinkado: .+\.$' "${err}" || fail "${kind}: not one sentence of the game's: $(cat "${err}")"
  grep -qF "${expected}" "${err}" || fail "${kind}: expected '${expected}' in: $(cat "${err}")"
  case "${kind}" in
    fontconfig-* | named-font-* | *-unreadable | dummy-*)
      ! grep -q 'install' "${err}" || fail "${kind}: advises installing: $(cat "${err}")"
      ;;
  esac
  note "${kind}: $(cat "${err}")"
done
pass
