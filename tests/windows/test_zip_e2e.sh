#!/usr/bin/env bash
# The Windows zip as a player gets it, under Wine: it holds the game, its DLLs, the texture, the
# font and the licences of everything bundled; unpacked in a new folder whose name holds a space
# and started from elsewhere, the game opens its window "Rinkado", "Jouer" starts play (the board
# still, the puck moving, the score " 0 : 0"), the paddle follows a drag and a held key, sound
# plays through Wine, and Ctrl+Q ends it with exit code 0.
#   tests/windows/test_zip_e2e.sh build-windows/Rinkado-<version>-win64.zip
source "$(dirname "$0")/../e2e/harness.sh"
source "$(dirname "$0")/wine_harness.sh"
ZIP="${1:-}"
[[ -f "${ZIP}" ]] || fail "usage: $0 <Rinkado-<version>-win64.zip> (got '${ZIP}')"
ZIP="$(cd "$(dirname "${ZIP}")" && pwd)/$(basename "${ZIP}")"
command -v x86_64-w64-mingw32-objdump >/dev/null || fail "x86_64-w64-mingw32-objdump is missing: run scripts/install-deps.sh windows"
wine_init

# --- What the zip holds -------------------------------------------------------------------------
GAME_DIR="${E2E_WORK}/Rinkado 1.0"
mkdir -p "${GAME_DIR}"
unzip -q "${ZIP}" -d "${GAME_DIR}" || fail "${ZIP} does not unpack"
# Each DLL the game loads, the data, and a licence for every part of the zip that is not ours.
for file in rinkado.exe SDL2.dll zlib1.dll libpng16.dll libfreetype.dll libepoxy-0.dll \
  libgcc_s_seh-1.dll libssp-0.dll libstdc++-6.dll libwinpthread-1.dll stone.png DejaVuSans.ttf \
  LICENSE.txt licenses/SDL2/LICENSE.txt licenses/zlib/LICENSE.txt licenses/libpng/LICENSE.txt \
  licenses/freetype/FTL.txt licenses/libepoxy/COPYING.txt licenses/DejaVuSans/copyright.txt \
  licenses/gcc-runtime/copyright.txt licenses/gcc-runtime/GPL-3.txt \
  licenses/winpthreads/copyright.txt; do
  [[ -s "${GAME_DIR}/${file}" ]] || fail "the zip lacks ${file}"
done
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "${GAME_DIR}/licenses/gcc-runtime/copyright.txt" ||
  fail "the GCC runtime's licence lacks its runtime library exception"
grep -q 'winpthreads' "${GAME_DIR}/licenses/winpthreads/copyright.txt" ||
  fail "winpthreads' licence does not name it"
# Debugging symbols would triple the download.
if x86_64-w64-mingw32-objdump -h "${GAME_DIR}/rinkado.exe" 2>/dev/null | grep -q '\.debug_'; then
  fail "rinkado.exe in the zip is not stripped"
fi
note "the zip holds the game, its DLLs, its data and $(find "${GAME_DIR}/licenses" -type f | wc -l) licence files"

# --- Started as a player would ------------------------------------------------------------------
start_wine_game "${GAME_DIR}/rinkado.exe"
note "window 'Rinkado' shown"

# The score label " 0 : 0": three runs of lit columns (a digit, the colon, a digit), the digits
# the same shape and the colon narrower, and the digit a ring: its middle column crosses the
# outline twice (a 1 once, a 2, 3, 5, 6, 8 or 9 three times) and its left side is a tall stroke
# (a 4's or a 7's is short).
SCORE=(104 501 128 14)
score_is_nil_nil() {
  convert "$1" -crop "${SCORE[2]}x${SCORE[3]}+${SCORE[0]}+${SCORE[1]}" +repage -depth 8 rgb:- |
    od -An -v -tu1 -w3 | awk -v w="${SCORE[2]}" -v h="${SCORE[3]}" '
      { x = (NR - 1) % w; col[x] = col[x] ($1 + $2 + $3 > 450 ? "1" : "0") }
      END {
        runs = 0; lit_before = 0
        for (x = 0; x <= w; x++) {
          lit = x < w && index(col[x], "1") > 0
          if (lit && !lit_before) first[++runs] = x
          if (!lit && lit_before) last[runs] = x - 1
          lit_before = lit
        }
        if (runs != 3) exit 1
        a = last[1] - first[1]; b = last[3] - first[3]
        if (a != b || last[2] - first[2] >= a) exit 1
        for (k = 0; k <= a; k++) if (col[first[1] + k] != col[first[3] + k]) exit 1
        middle = col[first[1] + int(a / 2)]
        if (gsub(/1+/, "", middle) != 2) exit 1
        left = col[first[1]]
        if (gsub(/1/, "", left) < 4) exit 1
      }'
}

click_at 51 520  # "Jouer"

playing() {
  capture_twice play 0.05 || return 1
  # A turn of the board changes tens of thousands of pixels between captures; the puck and the
  # computer's paddle a few thousand at most.
  ((CHANGED < 8000)) || { LAST="${CHANGED} pixels changed between ${SHOT_A} and ${SHOT_B}"; return 1; }
  local centre
  centre="$(count_pixels "${SHOT_B}" "${CENTRE[@]}" "${AQUAMARINE}")"
  ((centre > 200)) || { LAST="player's paddle not at the centre of the near end in ${SHOT_B}"; return 1; }
  PUCK="$(find_pixel "${SHOT_B}" "${TABLE[@]}" "${WHITISH}")"
  [[ -n "${PUCK}" ]] || { LAST="no white puck on the table in ${SHOT_B}"; return 1; }
  score_is_nil_nil "${SHOT_B}" || { LAST="the score does not read ' 0 : 0' in ${SHOT_B}"; return 1; }
}
wait_for 30 playing || fail "after 'Jouer': ${LAST}"
note "play: board still (${CHANGED} pixels changed between captures), puck at ${PUCK}, score 0 : 0"

puck_moved() {
  local shot now
  shot="$(capture puck)" || return 1
  now="$(find_pixel "${shot}" "${TABLE[@]}" "${WHITISH}")"
  LAST="puck at '${now}' in ${shot}, at ${PUCK} before"
  [[ -n "${now}" && "${now}" != "${PUCK}" ]]
}
wait_for 10 puck_moved || fail "the puck does not move: ${LAST}"
note "the puck moves: ${LAST}"

# The board stays where it was: outside the puck's and the paddles' paths nothing changes.
first="$(capture later)"
sleep 1
second="$(capture later)"
for region in "0 60 30 400" "315 60 30 400" "0 60 345 20"; do
  # shellcheck disable=SC2086
  changed="$(differ "${first}" "${second}" ${region})"
  ((changed < 50)) || fail "the board moved during play: ${changed} pixels changed in region ${region}"
done

# --- The paddle: a drag, then a held key --------------------------------------------------------
paddle_on_the_right() {
  local shot right centre past
  shot="$(capture "$1")" || return 1
  right="$(count_pixels "${shot}" "${RIGHT[@]}" "${AQUAMARINE}")"
  centre="$(count_pixels "${shot}" "${CENTRE[@]}" "${AQUAMARINE}")"
  past="$(count_pixels "${shot}" "${PAST_CUSHION[@]}" "${AQUAMARINE}")"
  LAST="${right} paddle pixels right of centre, ${centre} at the centre, ${past} past the cushion, in ${shot}"
  ((right > 400 && centre == 0 && past == 0))
}
# The press must land on the paddle, not on the puck passing over it.
puck_far() {
  local shot puck
  shot="$(capture ready)" || return 1
  puck="$(find_pixel "${shot}" 0 60 345 400 "${WHITISH}")"
  LAST="puck at '${puck}' in ${shot}"
  [[ -n "${puck}" ]] && (($(awk '{print $2}' <<<"${puck}") < 260)) &&
    (($(count_pixels "${shot}" "${CENTRE[@]}" "${AQUAMARINE}") > 200))
}
wait_for 30 puck_far || fail "never ready to drag: ${LAST}"
xdotool mousemove --window "${WIN}" 172 419 mousedown 1
for x in $(seq 180 10 300); do
  xdotool mousemove --window "${WIN}" "${x}" 419
  sleep 0.02
done
wait_for 10 paddle_on_the_right dragged || { xdotool mouseup 1; fail "the drag did not move the paddle: ${LAST}"; }
note "dragged: ${LAST}"
xdotool mouseup 1
wait_for 5 paddle_back_at_centre || fail "the paddle did not glide back after the drag: ${LAST}"

focus_game
xdotool keydown Right
wait_for 10 paddle_on_the_right held || { xdotool keyup Right; fail "holding Right did not move the paddle: ${LAST}"; }
note "Right held: ${LAST}"
xdotool keyup Right
wait_for 5 paddle_back_at_centre || fail "the paddle did not glide back after Right was let go: ${LAST}"

# --- Sound ------------------------------------------------------------------------------------
# The device is open and running: ALSA's file behind the null device keeps growing.
sound_size() { stat -c %s "${SOUND_FILE}" 2>/dev/null || echo 0; }
before="$(sound_size)"
sound_grows() { (($(sound_size) > before)); }
wait_for 10 sound_grows || fail "no sound reached ALSA's default device (${SOUND_FILE}: ${before} bytes, not growing)"
note "sound plays through Wine: $(sound_size) bytes reached ALSA's default device"

# --- Ctrl+Q -------------------------------------------------------------------------------------
quit_with_ctrl_q
# Nothing went wrong on the way: the game said nothing (its own messages begin "rinkado: ").
if grep -q '^rinkado: ' "${E2E_WORK}/game.log"; then
  fail "the game complained: $(grep '^rinkado: ' "${E2E_WORK}/game.log" | head -n 3)"
fi
note "Ctrl+Q ended the game with exit code 0"
pass
