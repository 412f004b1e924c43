#!/usr/bin/env bash
# While its window is unmapped the game stands still: no clock steps and no paints (the process
# sleeps), and the match goes on when the window is shown again.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
start_game

click_at 51 520  # "Jouer"
sleep 1

# CPU seconds of the whole process (all threads) and wake-ups of its main thread.
cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/${GAME_PID}/stat"
}
wakeups() {
  awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/${GAME_PID}/status"
}

xdotool windowunmap --sync "${WIN}"
sleep 0.5  # let the unmap reach the game
cpu0="$(cpu_seconds)"
wake0="$(wakeups)"
sleep 3
cpu1="$(cpu_seconds)"
wake1="$(wakeups)"
game_alive || fail "the game died while its window was hidden"
cpu="$(awk -v a="${cpu0}" -v b="${cpu1}" 'BEGIN { print b - a }')"
wake=$((wake1 - wake0))
note "hidden for 3 s: ${cpu} s of CPU, ${wake} wake-ups of the main thread"
# Stepping alone wakes the main thread 100 times a second; painting costs tenths of a second.
((wake < 30)) || fail "the main thread woke ${wake} times in 3 s while the window was hidden"
awk -v c="${cpu}" 'BEGIN { exit !(c < 0.1) }' || fail "the game used ${cpu} s of CPU while hidden"

xdotool windowmap --sync "${WIN}"
# Play goes on: the puck moves on the table again.
moving() {
  capture_twice shown 0.1 && ((CHANGED > 20))
}
wait_for 10 moving || fail "nothing moved on the table after the window was shown again"
note "shown again: ${CHANGED} pixels changed in 0.1 s"
pass
