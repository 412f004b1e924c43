#!/usr/bin/env bash
# Left in the background the game paints slowly but goes on: with the keyboard focus on another
# window the menu's paints drop (the rasteriser's threads, which wake for every paint, wake a few
# times less often, and so does the process's CPU) while the board keeps turning; focus given
# back brings the full rate back; a match started without the focus is not slowed.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
start_game

# The bounds are loose on purpose: the menu paints about 60 times a second in focus and about 8
# without (7 and 4 times fewer wake-ups and CPU here); a busy machine moves each figure, never the
# two that far together. Without the rasteriser's threads (a GPU) only the CPU is compared.
SECONDS_MEASURED=3

# Wake-ups of the software rasteriser's worker threads (none on a GPU: then 0) and CPU ticks of
# the whole process, as "wakeups ticks".
sample() {
  local task wakeups=0 ticks
  for task in /proc/"${GAME_PID}"/task/*; do
    [[ "$(cat "${task}/comm" 2>/dev/null)" == llvmpipe-* ]] || continue
    wakeups=$((wakeups + $(awk '/^voluntary_ctxt_switches/ { print $2 }' "${task}/status")))
  done
  ticks="$(awk '{ print $14 + $15 }' "/proc/${GAME_PID}/stat")"
  echo "${wakeups} ${ticks}"
}
# Measures for SECONDS_MEASURED and sets WAKEUPS and TICKS to what it took.
measure() {
  local a b
  a="$(sample)"
  sleep "${SECONDS_MEASURED}"
  game_alive || fail "the game died while $1"
  b="$(sample)"
  read -r WAKEUPS TICKS < <(awk -v a="${a}" -v b="${b}" 'BEGIN {
    split(a, x, " "); split(b, y, " "); print y[1] - x[1], y[2] - x[2] }')
  note "$1: ${WAKEUPS} rasteriser wake-ups, ${TICKS} CPU ticks in ${SECONDS_MEASURED} s"
}
# less_by <small> <large> <factor>: small * factor < large.
less_by() {
  awk -v s="$1" -v l="$2" -v f="$3" 'BEGIN { exit !(s * f < l) }'
}

# The other window: a plain X client that takes the focus when asked.
xmessage -geometry 200x60+600+600 -name other "another program" >"${E2E_WORK}/xmessage.log" 2>&1 &
OTHER_PID=$!
trap 'kill "${OTHER_PID}" 2>/dev/null || true; e2e_cleanup' EXIT
other_present() { OTHER="$(xdotool search --classname '^other$' 2>/dev/null | head -n 1)"; [[ -n "${OTHER}" ]]; }
wait_for 15 other_present || fail "the other window did not appear"
focus_on() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]] || fail "the focus did not move to window $1"
  sleep 0.5  # the focus change reaches the game, and the paints already due go out
}

sleep 1  # past the first frames, which are painted whole
measure "menu in focus"
FOCUSED_WAKEUPS="${WAKEUPS}"
FOCUSED_TICKS="${TICKS}"

focus_on "${OTHER}"
measure "menu without focus"
AWAY_WAKEUPS="${WAKEUPS}"
AWAY_TICKS="${TICKS}"
if ((FOCUSED_WAKEUPS > 0)); then
  less_by "${AWAY_WAKEUPS}" "${FOCUSED_WAKEUPS}" 2.5 ||
    fail "without focus the menu's paints did not drop: ${AWAY_WAKEUPS} rasteriser wake-ups against ${FOCUSED_WAKEUPS}"
fi
less_by "${AWAY_TICKS}" "${FOCUSED_TICKS}" 2 ||
  fail "without focus the menu's CPU did not drop: ${AWAY_TICKS} ticks against ${FOCUSED_TICKS}"
# The clock goes on: the board still turns.
turned() { capture_twice away 0.5 && ((CHANGED > 3000)); }
wait_for 10 turned || fail "the board stopped turning without focus (${CHANGED} pixels changed in 0.5 s)"
note "without focus the board turns: ${CHANGED} pixels changed in 0.5 s"

focus_on "${WIN}"
measure "menu in focus again"
less_by "${AWAY_WAKEUPS}" "${WAKEUPS}" 2.5 || ((FOCUSED_WAKEUPS == 0)) ||
  fail "the full rate did not come back with the focus: ${WAKEUPS} rasteriser wake-ups"
less_by "${AWAY_TICKS}" "${TICKS}" 2 ||
  fail "the full rate did not come back with the focus: ${TICKS} CPU ticks"

# A click does not take the focus without a window manager: the match starts in the background.
focus_on "${OTHER}"
click_at 51 520  # "Jouer"
sleep 1
[[ "$(xdotool getwindowfocus 2>/dev/null)" == "${OTHER}" ]] || fail "the click moved the focus"
measure "match without focus"
MATCH_AWAY_WAKEUPS="${WAKEUPS}"
focus_on "${WIN}"
measure "match in focus"
# Painted in part, a match's frames cost too little for its CPU to tell the rates apart: the
# rasteriser's wake-ups do (about 4 times fewer if it were slowed).
if ((WAKEUPS > 0)); then
  less_by "${MATCH_AWAY_WAKEUPS}" "${WAKEUPS}" 2 &&
    fail "a match without focus was slowed: ${MATCH_AWAY_WAKEUPS} rasteriser wake-ups against ${WAKEUPS}"
fi
pass
