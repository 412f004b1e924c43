#!/usr/bin/env bash
# The Windows .exe's own behaviour, run under Wine on a private Xvfb: --version and --help reach
# the console the GUI program was started from; a start-up failure shows in a message box (and
# on stderr) until the player closes it, and RINKADO_NO_MESSAGE_BOX=1 keeps the box away; the
# window opens at the screen's DPI (518x810 at 144 DPI); Segoe UI is the font looked for first.
# Usage: test_exe_under_wine.sh <rinkado.exe> [libraries' prefix]; the prefix (whose bin/ holds
# SDL2.dll and the others) defaults to RINKADO_WINDOWS_PREFIX.
# shellcheck disable=SC2034  # GAME_PID is the harness's, which waits on the game and ends it
source "$(dirname "$0")/../e2e/harness.sh"
source_tree="$(cd "$(dirname "$0")/../.." && pwd)"

e2e_init "${1:-}"
libraries=${2:-${RINKADO_WINDOWS_PREFIX:-}}
[[ -f "${libraries}/bin/SDL2.dll" ]] ||
  fail "no SDL2.dll in '${libraries}/bin': pass the folder scripts/windows-deps.sh prints"
for tool in wine wineserver script x86_64-w64-mingw32-g++-posix; do
  command -v "${tool}" >/dev/null || fail "${tool} is missing: run scripts/install-deps.sh windows"
done
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[[ -f "${font}" ]] || fail "${font} is missing: run scripts/install-deps.sh"

# The game as it ships: the .exe with its DLLs, texture and font in one folder.
app="${E2E_WORK}/app"
mkdir -p "${app}"
cp "${GAME_EXE}" "${app}/rinkado.exe"
cp "${libraries}"/bin/*.dll "${font}" "${app}/"
cp "${source_tree}/assets/stone.png" "${app}/"
for dll in libgcc_s_seh-1.dll libssp-0.dll libstdc++-6.dll libwinpthread-1.dll; do
  cp "$(x86_64-w64-mingw32-g++-posix -print-file-name="${dll}")" "${app}/"
done

export WINEPREFIX="${E2E_WORK}/prefix" WINEDEBUG=-all SDL_AUDIODRIVER=dummy
unset RINKADO_NO_MESSAGE_BOX RINKADO_FONT RINKADO_ASSETS
wine_cleanup() {
  wineserver -k 2>/dev/null || true
  e2e_cleanup
}
trap wine_cleanup EXIT

cd "${E2E_WORK}" || fail "cannot enter ${E2E_WORK}"
start_xvfb 1024x1024x24
timeout -s KILL 180 wineboot -i >"${E2E_WORK}/wineboot.log" 2>&1 || fail "wineboot -i failed"
wine_game() { wine "${app}/rinkado.exe"; }

# --- The console it was started from ---------------------------------------------------------
# start /wait gives the GUI program no standard streams, as a console gives a GUI program on
# Windows; the pseudo-terminal gives start a console to attach to. Wine's console writes a space
# as a cursor move.
version=$(sed -n 's/^project(Rinkado VERSION \([0-9.]*\).*/\1/p' "${source_tree}/CMakeLists.txt")
for option in --version --help; do
  timeout -s KILL 120 script -qec "wine start /wait '$(winepath -w "${app}/rinkado.exe")' ${option}" \
    /dev/null >"${E2E_WORK}/console${option}.txt" 2>&1 || fail "start /wait rinkado.exe ${option} failed"
  text=$(sed -e 's/\x1b\[1C/ /g' -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' \
           "${E2E_WORK}/console${option}.txt")
  case "${option}" in
    --version) expected="Rinkado ${version}" ;;
    --help) expected="Usage: rinkado" ;;
  esac
  grep -qF "${expected}" <<<"${text}" ||
    fail "${option} in a console: expected '${expected}', the console showed: ${text}"
done
note "--version and --help reach the console"

# --- A start-up failure ------------------------------------------------------------------------
missing='Z:\no\such\font.ttf'
RINKADO_FONT="${missing}" wine_game >"${E2E_WORK}/game.log" 2>&1 &
GAME_PID=$!
box_or_end() { window_present || ! game_alive; }
if ! wait_for 60 box_or_end || ! window_present; then
  fail "no message box named 'Rinkado' showed the failure"
fi
sleep 1
game_alive || fail "the game ended with its message box still to be read"
grep -q "rinkado: No font file at" "${E2E_WORK}/game.log" ||
  fail "the failure is not on stderr while its box shows"
read -r width height < <(xdotool getwindowgeometry "${WIN}" |
  awk -F'[ x]+' '/Geometry:/ { print $3, $4 }')
((width < 345 * 2 && height < 540)) || fail "the window shown (${width}x${height}) is no message box"
xdotool windowfocus "${WIN}"
xdotool key Return
wait_game_exit 30 || fail "the game did not end once its message box was closed"
((GAME_CODE == 1)) || fail "a start-up failure exited ${GAME_CODE}, not 1"
note "the failure shows in a message box (${width}x${height}) until it is closed"

# The tests' way: no box to wait on.
RINKADO_NO_MESSAGE_BOX=1 RINKADO_FONT="${missing}" wine_game >"${E2E_WORK}/game.log" 2>&1 &
GAME_PID=$!
wait_game_exit 60 || fail "with RINKADO_NO_MESSAGE_BOX=1 the game still waited on a box"
((GAME_CODE == 1)) || fail "a start-up failure exited ${GAME_CODE}, not 1"

# --- The data beside the game --------------------------------------------------------------------
# Looked for beside the .exe, then in ..\share\rinkado (and never found through the folder the
# test runs in).
mv "${app}/stone.png" "${E2E_WORK}/stone.png"
RINKADO_NO_MESSAGE_BOX=1 wine_game >"${E2E_WORK}/game.log" 2>&1 &
GAME_PID=$!
wait_game_exit 60 || fail "the game hung without its texture"
((GAME_CODE == 1)) || fail "without its texture the game exited ${GAME_CODE}, not 1"
# stderr shows a backslash doubled.
folder=$(winepath -w "${app}" | sed 's/\\/\\\\/g')
grep -qF "${folder}, ${folder%app}share\\\\rinkado" "${E2E_WORK}/game.log" ||
  fail "the missing texture's message names not the game's folders: $(cat "${E2E_WORK}/game.log")"
mkdir -p "${E2E_WORK}/share/rinkado"
mv "${E2E_WORK}/stone.png" "${E2E_WORK}/share/rinkado/"
wine_game >"${E2E_WORK}/game.log" 2>&1 &
GAME_PID=$!
wait_for 60 window_present || fail "the texture in ..\share\rinkado was not found"
xdotool key --window "${WIN}" ctrl+q
wait_game_exit 30 || fail "the game did not quit on Ctrl+Q"
mv "${E2E_WORK}/share/rinkado/stone.png" "${app}/"
note "the texture is found beside the game and in ..\share\rinkado"

# --- The font looked for first -----------------------------------------------------------------
# A Segoe UI that is no font: looked for first, it is the one that fails, though a good font
# lies beside the game.
fonts="${WINEPREFIX}/drive_c/windows/Fonts"
mkdir -p "${fonts}"
echo "not a font" >"${fonts}/segoeui.ttf"
RINKADO_NO_MESSAGE_BOX=1 wine_game >"${E2E_WORK}/game.log" 2>&1 &
GAME_PID=$!
wait_game_exit 60 || { window_present && fail "the font beside the game was used before Segoe UI"; fail "the game hung"; }
grep -qi "segoeui.ttf" "${E2E_WORK}/game.log" ||
  fail "the font beside the game was used before Segoe UI: $(cat "${E2E_WORK}/game.log")"
rm "${fonts}/segoeui.ttf"
note "Segoe UI is looked for before the font beside the game"

# --- The screen's DPI --------------------------------------------------------------------------
# Wine's screen DPI, as a player sets the display's scale; read when the next program starts.
for case in "96 345x540" "144 518x810"; do
  read -r dpi expected <<<"${case}"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${dpi}" /f \
    >/dev/null 2>&1 || fail "could not set LogPixels"
  wineserver -w
  wine_game >"${E2E_WORK}/game.log" 2>&1 &
  GAME_PID=$!
  wait_for 60 window_present || fail "no window named 'Rinkado' within 60 s at ${dpi} DPI"
  wait_for 30 panel_painted || fail "the window stayed unpainted at ${dpi} DPI"
  # Without a window manager, Wine's X window is the client area itself.
  size=$(xdotool getwindowgeometry "${WIN}" | awk '/Geometry:/ { print $2 }')
  [[ "${size}" == "${expected}" ]] ||
    fail "at ${dpi} DPI the client area is ${size}, expected ${expected}"
  xdotool key --window "${WIN}" ctrl+q
  wait_game_exit 30 || fail "the game did not quit on Ctrl+Q"
  ((GAME_CODE == 0)) || fail "Ctrl+Q exited ${GAME_CODE}"
  note "at ${dpi} DPI the client area is ${size}"
done

pass
