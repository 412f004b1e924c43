# Helpers of the Wayland end-to-end scripts: weston nested in the private Xvfb (its X11 back end),
# the game as its client, and the game's window found in captures of weston's output. Sourced
# after harness.sh; the game, then weston, then the X server die in the trap.
# shellcheck shell=bash

WESTON_PID=""
WESTON_WIN=""
PROTOCOL_PID=""
WESTON_SCALE=1
WESTON_STARTS=0
# weston's output in points: tall enough for the window (540) and its title bar under weston's own
# panel (32), wide enough for the shell to place it anywhere along.
OUTPUT_W=800
OUTPUT_H=680
# An X screen that holds that output at scale 2, with room beside it for the pointer.
# shellcheck disable=SC2034  # read by the scripts
WAYLAND_SCREEN=1600x1400x24

# The colour libdecor paints a focused window's title bar with; the game's control panel's, its
# fill or the line along its top; the title bar's writing (the title, the buttons' marks).
TITLE_BAR_COLOUR='rgb(8,7,6)'
# shellcheck disable=SC2034  # read by the scripts
PANEL='(r >= 21 && r <= 29 && g >= 28 && g <= 36 && b >= 41 && b <= 49) ||
  (r >= 54 && r <= 62 && g >= 70 && g <= 78 && b >= 90 && b <= 98)'
# shellcheck disable=SC2034  # read by the scripts
LIGHT='r > 150 && g > 150 && b > 150'

# Ends one process we started and reaps it: stop_process <pid>.
stop_process() {
  local pid="$1"
  [[ -n "${pid}" ]] && kill -0 "${pid}" 2>/dev/null || return 0
  kill "${pid}" 2>/dev/null || true
  for _ in $(seq 20); do kill -0 "${pid}" 2>/dev/null || break; sleep 0.1; done
  kill -9 "${pid}" 2>/dev/null || true
  wait "${pid}" 2>/dev/null || true
}

wayland_cleanup() {
  # The client before its compositor, the compositor before its X server.
  stop_process "${GAME_PID}"
  GAME_PID=""
  stop_process "${PROTOCOL_PID}"
  stop_process "${WESTON_PID}"
  e2e_cleanup
}
trap wayland_cleanup EXIT

wayland_init() {
  local tool
  for tool in weston weston-info weston-debug xprop xwininfo; do
    command -v "${tool}" >/dev/null 2>&1 ||
      fail "${tool} is missing: run scripts/install-deps.sh (weston, x11-utils)"
  done
}

weston_answers() {
  kill -0 "${WESTON_PID}" 2>/dev/null ||
    fail "weston exited at start-up: $(tail -n 5 "${E2E_WORK}/weston-${WESTON_STARTS}.log")"
  weston-info >/dev/null 2>&1
}

# Starts weston at a scale in the private X server, with a runtime folder and socket of its own
# (exported, so the game and the weston tools below talk to it), and waits until it answers.
start_weston() {
  WESTON_SCALE="$1"
  WESTON_STARTS=$((WESTON_STARTS + 1))
  export XDG_RUNTIME_DIR="${E2E_WORK}/runtime-${WESTON_STARTS}"
  mkdir -p "${XDG_RUNTIME_DIR}"
  chmod 700 "${XDG_RUNTIME_DIR}"
  export WAYLAND_DISPLAY="rinkado-e2e"
  # weston's X11 back end turns the X pointer's moves into relative ones from where it entered the
  # window: a window mapped under the pointer can miss that entry and point elsewhere for good. So
  # the pointer waits outside, and enters once the window is there.
  local screen_w screen_h
  read -r screen_w screen_h < <(xdotool getdisplaygeometry)
  xdotool mousemove $((screen_w - 1)) $((screen_h - 1))
  # --no-config: no weston.ini of whoever runs the tests; --idle-time=0: the output never blanks;
  # --debug: the scene graph, which names each window's client, title and app id, and the log of
  # what the clients ask.
  weston --backend=x11-backend.so --use-pixman --scale="${WESTON_SCALE}" \
    --width="${OUTPUT_W}" --height="${OUTPUT_H}" --socket="${WAYLAND_DISPLAY}" \
    --no-config --idle-time=0 --debug >"${E2E_WORK}/weston-${WESTON_STARTS}.log" 2>&1 &
  WESTON_PID=$!
  wait_for 20 weston_answers || fail "weston did not answer on its socket within 20 s"
  wait_for 10 weston_window || fail "weston answers but shows no X window"
  xdotool mousemove --window "${WESTON_WIN}" $((OUTPUT_W * WESTON_SCALE / 2)) $((OUTPUT_H * WESTON_SCALE / 2))
}

# weston's X window shows its output: captures and xdotool's input go through it.
weston_window() {
  WESTON_WIN="$(xdotool search --class '^Weston Compositor$' 2>/dev/null | head -n 1)"
  [[ -n "${WESTON_WIN}" ]]
}

stop_weston() {
  stop_process "${WESTON_PID}"
  WESTON_PID=""
  WESTON_WIN=""
}

# Captures weston's whole output (the cursor it draws included) into a new PNG; prints its path.
capture_output() {
  local file
  file="${E2E_WORK}/$(date +%H%M%S.%N)-x${WESTON_SCALE}-${1:-output}.png"
  import -window "${WESTON_WIN}" "png:${file}" 2>>"${E2E_WORK}/import.log" || return 1
  echo "${file}"
}

# --- The game's window in weston's scene graph (points) -------------------------------------------

# Sets TOPLEVEL_LABEL ("top-level window '<title>' of <app id>") and TOPLEVEL_BOX ("x0 y0 x1 y1",
# points of the output) from the game's top-level surface; returns 1 while it has none.
toplevel_of_game() {
  local found
  found="$(weston-debug scene-graph 2>/dev/null | awk -v pid="PID ${GAME_PID}," '
    /role xdg_toplevel/ && index($0, pid) { label = $0; sub(/.*surface ID [0-9]+, /, "", label)
                                            sub(/, 0x[0-9a-f]+\):$/, "", label); next }
    label != "" && /position:/ { sub(/.*position: \(/, ""); gsub(/\) -> \(/, ", "); gsub(/[),]/, " ")
                                 print $1, $2, $3, $4; print label; exit }')"
  [[ -n "${found}" ]] || return 1
  # shellcheck disable=SC2034  # read by the scripts
  TOPLEVEL_BOX="$(head -n 1 <<<"${found}")"
  # shellcheck disable=SC2034
  TOPLEVEL_LABEL="$(tail -n 1 <<<"${found}")"
}

# --- The game's window in a capture (pixels) ------------------------------------------------------

# Finds the game's window in a capture: its title bar is the one wide band of the title bar's
# colour, the client area hangs below it, as wide, down to the bottom of the game's control panel.
# Sets TITLE_BAR and CLIENT (x y w h, pixels of the output) and PANEL_ROWS; returns 1 (and sets
# LAST) when the capture has no such window.
locate_window() {
  local shot="$1" w h rows band cols column
  read -r w h < <(identify -format '%w %h\n' "${shot}")
  # A mask of the title bar's colour, averaged along each row: the share of the row it covers.
  rows="$(convert "${shot}" -fuzz 1% -fill white -opaque "${TITLE_BAR_COLOUR}" -fill black +opaque white \
    -colorspace gray -scale "1x${h}!" -depth 8 gray:- | od -An -v -tu1 -w1 |
    awk -v w="${w}" -v need="$((100 * WESTON_SCALE))" '
      $1 * w / 255 >= need { if (first == "") first = NR - 1; last = NR - 1; n++ }
      END { if (n) print first, last, n }')"
  [[ -n "${rows}" ]] || { LAST="no title bar in ${shot}"; return 1; }
  local top bottom count
  read -r top bottom count <<<"${rows}"
  ((bottom - top + 1 == count)) || { LAST="title bar colour in separate bands (rows ${top}..${bottom}) in ${shot}"; return 1; }
  band=$((bottom - top + 1))
  # The band's columns that are mostly title bar (the title and the buttons leave gaps inside).
  cols="$(convert "${shot}" -crop "${w}x${band}+0+${top}" +repage -fuzz 1% -fill white -opaque "${TITLE_BAR_COLOUR}" \
    -fill black +opaque white -colorspace gray -scale "${w}x1!" -depth 8 gray:- | od -An -v -tu1 -w1 |
    awk '$1 >= 128 { if (first == "") first = NR - 1; last = NR - 1 } END { if (first != "") print first, last }')"
  [[ -n "${cols}" ]] || { LAST="no column of the title bar's colour in rows ${top}..${bottom} of ${shot}"; return 1; }
  local left right
  read -r left right <<<"${cols}"
  TITLE_BAR=("${left}" "${top}" $((right - left + 1)) "${band}")
  # Down the client's left edge: past the view, the panel's run of rows ends at the window's edge.
  column="$(convert "${shot}" -crop "1x$((h - bottom - 1))+$((left + 1))+$((bottom + 1))" +repage -depth 8 rgb:- |
    od -An -v -tu1 -w3 | awk "{ r = \$1; g = \$2; b = \$3
      if (${PANEL}) { if (first == \"\") first = NR; last = NR } else if (first != \"\") exit }
      END { if (first != \"\") print first, last }")"
  [[ -n "${column}" ]] || { LAST="no control panel under the title bar in ${shot}"; return 1; }
  local panel_first panel_last
  read -r panel_first panel_last <<<"${column}"
  CLIENT=("${left}" $((bottom + 1)) "${TITLE_BAR[2]}" "${panel_last}")
  # shellcheck disable=SC2034  # read by the scripts
  PANEL_ROWS=$((panel_last - panel_first + 1))
}

# Prints the middle of the title bar's close button, "x y" in pixels of the output, or nothing:
# the button is the right-most of the title bar, and its cross the right-most of its light marks.
locate_close_button() {
  convert "$1" -crop "${TITLE_BAR[2]}x${TITLE_BAR[3]}+${TITLE_BAR[0]}+${TITLE_BAR[1]}" +repage \
    -depth 8 rgb:- | od -An -v -tu1 -w3 | awk -v w="${TITLE_BAR[2]}" -v x0="${TITLE_BAR[0]}" \
    -v y0="${TITLE_BAR[1]}" -v reach="$((20 * WESTON_SCALE))" "{ r = \$1; g = \$2; b = \$3
      if (${LIGHT}) { x[NR] = (NR - 1) % w; y[NR] = int((NR - 1) / w); if (x[NR] > right) right = x[NR] } }
      END { top = 1e9; left = 1e9
        # The cross is 14 points wide; the next button's mark ends over 30 points further left.
        for (i in x) if (x[i] > right - reach) {
          if (x[i] < left) left = x[i]; if (y[i] < top) top = y[i]; if (y[i] > low) low = y[i] }
        if (left < 1e9) print x0 + int((left + right) / 2), y0 + int((top + low) / 2) }"
}

# The game's top-level surface is in weston's scene graph (and it has no window on the X server).
window_mapped() {
  game_alive || fail "the game exited before its window showed on weston"
  ! window_present || fail "the game opened its window on the X server, not on weston"
  toplevel_of_game || { LAST="no top-level surface of the game in weston's scene graph"; return 1; }
}

# Where the window's client area is put, in points of the output, before anything is looked at.
WINDOW_TOP=100

# weston places a new window by its surface, not by the title bar above it, which can land under
# weston's own panel. Super and a drag in the client area (the shell's move binding, which the game
# never sees) bring the client area's top to WINDOW_TOP, the title bar clear of the panel.
move_window_down() {
  wait_for 20 window_moved_down || fail "could not move the window clear of weston's panel: ${LAST}"
}

# One try at it (a loaded machine can lose the first, the shell not yet tracking a new window).
window_moved_down() {
  local x0 y0 x y dy step
  toplevel_of_game || return 1
  read -r x0 y0 _ _ <<<"${TOPLEVEL_BOX}"
  ((y0 == WINDOW_TOP)) && return 0
  x=$(((x0 + 172) * WESTON_SCALE))
  y=$(((y0 + 300) * WESTON_SCALE))
  dy=$(((WINDOW_TOP - y0) * WESTON_SCALE))
  xdotool mousemove --window "${WESTON_WIN}" "${x}" "${y}" sleep 0.1 keydown super sleep 0.1 mousedown 1
  for step in 1 2 3 4; do
    sleep 0.05
    xdotool mousemove --window "${WESTON_WIN}" "${x}" $((y + dy * step / 4))
  done
  xdotool sleep 0.1 mouseup 1 keyup super
  sleep 0.3
  LAST="the window stayed at ${x0} ${y0} points"
  return 1
}

# One look for the game's window in the output: its picture, control panel painted, in a capture
# (SHOT).
window_shown() {
  game_alive || fail "the game exited before its window showed on weston"
  SHOT="$(capture_output shown)" || return 1
  locate_window "${SHOT}"
}

# Starts the game as weston's client; DISPLAY stays set, as in a session with XWayland. What the
# clients ask of weston until the window shows is kept in PROTOCOL_LOG.
start_wayland_game() {
  PROTOCOL_LOG="${E2E_WORK}/protocol-${WESTON_STARTS}.log"
  weston-debug proto >"${PROTOCOL_LOG}" 2>&1 &
  PROTOCOL_PID=$!
  unset SDL_VIDEODRIVER GDK_SCALE
  "${GAME_EXE}" >"${E2E_WORK}/game.log" 2>&1 &
  GAME_PID=$!
  wait_for 30 window_mapped || fail "the game's window did not show on weston within 30 s: ${LAST}"
  move_window_down
  wait_for 30 window_shown || fail "the game's window is not to be seen in weston's output: ${LAST}"
  stop_process "${PROTOCOL_PID}"
  PROTOCOL_PID=""
}

# The last minimum size the game asked for its top-level window, as "w h" in points (the title bar
# included), from PROTOCOL_LOG.
requested_minimum() {
  sed -n 's/.* rq xdg_toplevel@[0-9]*\.set_min_size(\([0-9]*\), \([0-9]*\)).*/\1 \2/p' "${PROTOCOL_LOG}" | tail -n 1
}

# --- Game coordinates (points of the window) to pixels of the output ------------------------------

# Prints the output's pixel for a point of the game's client area: at <x> <y>.
at() {
  echo $((CLIENT[0] + $1 * WESTON_SCALE)) $((CLIENT[1] + $2 * WESTON_SCALE))
}

# Prints a region of the client area given in points as pixels of the output: region <x y w h>.
region() {
  echo $((CLIENT[0] + $1 * WESTON_SCALE)) $((CLIENT[1] + $2 * WESTON_SCALE)) \
    $(($3 * WESTON_SCALE)) $(($4 * WESTON_SCALE))
}

# Moves weston's pointer to a point of the game's client area: point_to <x> <y> [xdotool commands].
point_to() {
  local x y
  read -r x y < <(at "$1" "$2")
  shift 2
  xdotool mousemove --window "${WESTON_WIN}" "${x}" "${y}" "$@"
}

click_point() {
  point_to "$1" "$2" click 1
}

# The pointer rests on the panel's right-hand end, past "Aide": weston draws it into the output,
# and over the table it would pass for the puck.
park_pointer() {
  point_to 341 535
}
