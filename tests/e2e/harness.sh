# Shared helpers of the end-to-end scripts: a private Xvfb, the game in it, captures of its
# window and pixel probes. Sourced by tests/e2e/test_*.sh; everything it starts dies in its trap.
# shellcheck shell=bash

set -euo pipefail

E2E_NAME="$(basename "$0" .sh)"
E2E_WORK=""
XVFB_PID=""
GAME_PID=""
WIN=""
E2E_OK=0

fail() {
  echo "FAIL (${E2E_NAME}): $*" >&2
  exit 1
}

note() {
  echo "${E2E_NAME}: $*"
}

# Ends the script as skipped (exit 77, CTest's SKIP_RETURN_CODE), saying why. Only for what no
# package gives (a machine id, a mount namespace): a tool that scripts/install-deps.sh installs
# is never missing here but failed.
skip() {
  E2E_OK=1
  echo "SKIPPED (${E2E_NAME}): $*" >&2
  exit 77
}

e2e_cleanup() {
  local pid
  for pid in "${GAME_PID}" "${XVFB_PID}"; do
    if [[ -n "${pid}" ]] && kill -0 "${pid}" 2>/dev/null; then
      kill "${pid}" 2>/dev/null || true
      # Give it a moment to go, then insist.
      for _ in $(seq 20); do kill -0 "${pid}" 2>/dev/null || break; sleep 0.1; done
      kill -9 "${pid}" 2>/dev/null || true
      wait "${pid}" 2>/dev/null || true
    fi
  done
  if [[ -n "${E2E_WORK}" ]]; then
    if [[ "${E2E_OK}" == 1 ]]; then
      rm -rf "${E2E_WORK}"
    else
      echo "${E2E_NAME}: captures and logs kept in ${E2E_WORK}" >&2
      if [[ -s "${E2E_WORK}/game.log" ]]; then
        echo "--- game output ---" >&2
        tail -n 20 "${E2E_WORK}/game.log" >&2
      fi
    fi
  fi
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

# Marks the script as passed (keeps the work directory otherwise) and says so.
pass() {
  E2E_OK=1
  note "passed"
}

# Checks the executable argument and the tools; makes the work directory.
e2e_init() {
  GAME_EXE="${1:-}"
  [[ -n "${GAME_EXE}" && -x "${GAME_EXE}" ]] || fail "usage: $0 <path of the rinkado executable> (got '${GAME_EXE}')"
  local tool
  for tool in Xvfb xdotool xdpyinfo import convert compare identify od awk; do
    command -v "${tool}" >/dev/null 2>&1 ||
      fail "${tool} is missing: run scripts/install-deps.sh (xvfb, xdotool, imagemagick, x11-utils)"
  done
  E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/rinkado-${E2E_NAME}.XXXXXX")"
}

# Polls a command until it succeeds: wait_for <seconds> <command...>. Returns 1 on timeout.
wait_for() {
  local limit="$1"
  shift
  local deadline=$((SECONDS + limit))
  while true; do
    if "$@"; then return 0; fi
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Starts a private Xvfb on the first free display of :90..:99 (starting from one picked by the
# process id, so parallel runs rarely race; a lost race just moves on to the next number).
# E2E_DISPLAY_FIRST and E2E_DISPLAY_COUNT move that range, for runs that must keep to their own.
# start_xvfb [WxHxDEPTH]: the screen, 1024x768x24 unless a test needs room for a bigger window.
# Whether display :N is held by a running server. A server killed outright leaves its lock and
# socket behind; a new Xvfb clears those itself, so a lock whose process is gone frees the number.
display_taken() {
  local n="$1" pid
  if [[ -e "/tmp/.X${n}-lock" ]]; then
    pid="$(tr -d ' \n' <"/tmp/.X${n}-lock" 2>/dev/null)"
    [[ "${pid}" =~ ^[0-9]+$ && -d "/proc/${pid}" ]]
    return
  fi
  [[ -e "/tmp/.X11-unix/X${n}" ]]
}

start_xvfb() {
  local screen="${1:-1024x768x24}"
  local i n first="${E2E_DISPLAY_FIRST:-90}" count="${E2E_DISPLAY_COUNT:-10}"
  for i in $(seq 0 $((count - 1))); do
    n=$((first + ($$ + i) % count))
    display_taken "${n}" && continue
    # -noreset: without it the server resets whenever its last client (an xdpyinfo or xdotool
    # call) leaves, and a connection made during the reset fails at random.
    Xvfb ":${n}" -screen 0 "${screen}" -nolisten tcp -noreset >"${E2E_WORK}/xvfb-${n}.log" 2>&1 &
    XVFB_PID=$!
    local deadline=$((SECONDS + 15))
    while kill -0 "${XVFB_PID}" 2>/dev/null; do
      if DISPLAY=":${n}" xdpyinfo >/dev/null 2>&1; then
        # It answers; make sure it is ours and not a server that beat us to the number.
        if kill -0 "${XVFB_PID}" 2>/dev/null; then
          export DISPLAY=":${n}"
          return 0
        fi
        break
      fi
      ((SECONDS < deadline)) || break
      sleep 0.1
    done
    kill "${XVFB_PID}" 2>/dev/null || true
    wait "${XVFB_PID}" 2>/dev/null || true
    XVFB_PID=""
  done
  fail "could not start Xvfb on any display of :${first}..:$((first + count - 1))"
}

window_present() {
  WIN="$(xdotool search --name '^Rinkado$' 2>/dev/null | head -n 1)"
  [[ -n "${WIN}" ]]
}

game_alive() {
  kill -0 "${GAME_PID}" 2>/dev/null
}

# Starts the game in the private display and waits for its window (and its first picture).
start_game() {
  # On the private X server at its plain scale, whatever session the tests are run from.
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY GDK_SCALE
  "${GAME_EXE}" >"${E2E_WORK}/game.log" 2>&1 &
  GAME_PID=$!
  local deadline=$((SECONDS + 30))
  until window_present; do
    game_alive || fail "the game exited before opening its window"
    ((SECONDS < deadline)) || fail "no window named 'Rinkado' within 30 s"
    sleep 0.1
  done
  # The window exists before it is first painted: wait until the panel shows.
  wait_for 30 panel_painted || fail "the window stayed unpainted for 30 s"
}

panel_painted() {
  local shot
  shot="$(capture panel)" || return 1
  local p
  p="$(pixel "${shot}" 2 520)"
  [[ "${p}" != "0 0 0" ]]
}

# Captures the game window into a new PNG and prints its path (named by the time of day, so
# the files sort in order; it runs in a subshell and can keep no counter).
capture() {
  game_alive || fail "the game is no longer running"
  local file
  file="${E2E_WORK}/$(date +%H%M%S.%N)-${1:-shot}.png"
  import -window "${WIN}" "png:${file}" 2>>"${E2E_WORK}/import.log" || return 1
  echo "${file}"
}

# Prints "r g b" of one pixel of an image.
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 rgb:- | od -An -v -tu1 | awk '{print $1, $2, $3}'
}

# Counts the pixels of a region that meet an awk condition on r, g, b:
# count_pixels <image> <x> <y> <w> <h> '<condition>'.
count_pixels() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 rgb:- | od -An -v -tu1 -w3 |
    awk -v n=0 "{ r = \$1; g = \$2; b = \$3; if ($6) n++ } END { print n }"
}

# Colour classes of the game's picture, used by the scripts that source this file.
# shellcheck disable=SC2034
AQUAMARINE='g > 120 && b > r + 20 && g > r + 30'
# shellcheck disable=SC2034
CORAL='r > 80 && r > g * 1.4 && g > b'
# shellcheck disable=SC2034
WHITISH='r > 190 && g > 190 && b > 190 && (r > g ? r - g : g - r) < 25 && (g > b ? g - b : b - g) < 25'

# Number of pixels that differ between two images in a region: differ <a> <b> <x> <y> <w> <h>.
differ() {
  local geometry="$5x$6+$3+$4"
  # compare prints the count on stderr and exits 1 when the images differ.
  compare -metric AE -fuzz 3% "$1[${geometry}]" "$2[${geometry}]" null: 2>&1 >/dev/null | awk '{print int($1)}'
}

# The table's region of the window, above the panel: x y w h.
# shellcheck disable=SC2034
TABLE=(0 60 345 420)

# Regions of the player's paddle's row in play (x y w h): its place at the centre, the right-hand
# part of its travel, and beyond the inner face of the right cushion, where it must never go.
# shellcheck disable=SC2034
CENTRE=(160 412 25 14)
# shellcheck disable=SC2034
RIGHT=(240 412 60 14)
# shellcheck disable=SC2034
PAST_CUSHION=(316 412 29 14)

# Whether a new capture shows the player's paddle at the centre and none of it to the right (a
# released paddle back from its glide); LAST says what was seen.
paddle_back_at_centre() {
  local shot right centre
  shot="$(capture released)" || return 1
  right="$(count_pixels "${shot}" "${RIGHT[@]}" "${AQUAMARINE}")"
  centre="$(count_pixels "${shot}" "${CENTRE[@]}" "${AQUAMARINE}")"
  LAST="${right} paddle pixels right of centre, ${centre} at the centre, in ${shot}"
  ((centre > 200 && right == 0))
}

# Captures the window twice, `seconds` apart, and counts the table's pixels that changed:
# capture_twice <label> <seconds>. Sets SHOT_A, SHOT_B and CHANGED.
capture_twice() {
  SHOT_A="$(capture "$1")" || return 1
  sleep "$2"
  SHOT_B="$(capture "$1")" || return 1
  # compare exits 1 when the images differ, which pipefail passes on: judge by the count.
  # shellcheck disable=SC2034  # read by the scripts
  CHANGED="$(differ "${SHOT_A}" "${SHOT_B}" "${TABLE[@]}")"
  [[ -n "${CHANGED}" ]]
}

# Where the first search of a region finds a pixel meeting a condition, as "x y", or nothing:
# find_pixel <image> <x> <y> <w> <h> '<condition>'.
find_pixel() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 rgb:- | od -An -v -tu1 -w3 |
    awk -v x0="$2" -v y0="$3" -v w="$4" \
      "{ r = \$1; g = \$2; b = \$3; if ($6) { print x0 + (NR - 1) % w, y0 + int((NR - 1) / w); exit } }"
}

click_at() {
  xdotool mousemove --window "${WIN}" "$1" "$2" click 1
}

# Waits up to <seconds> for the game to end and puts its exit code in GAME_CODE. Returns 1 if it
# is still running then.
wait_game_exit() {
  local deadline=$((SECONDS + $1))
  while game_alive; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
  GAME_CODE=0
  # shellcheck disable=SC2034  # read by the scripts
  wait "${GAME_PID}" || GAME_CODE=$?
  GAME_PID=""
}

# Copies the game into a folder of its own (next to no texture, unless one is then put there)
# and prints the copy's path: the texture is looked for next to the executable first.
lone_game_copy() {
  local dir="${E2E_WORK}/lone"
  mkdir -p "${dir}"
  cp "${GAME_EXE}" "${dir}/rinkado"
  echo "${dir}/rinkado"
}

# The committed texture, for a lone copy that should find one.
E2E_TEXTURE="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/assets/stone.png"

# Prints a display name with no server behind it.
unused_display() {
  local n
  for n in $(seq 60 89); do
    display_taken "${n}" && continue
    echo ":${n}"
    return 0
  done
  fail "no unused display number in :60..:89"
}
