#!/usr/bin/env bash
# Watches the real game from outside its process under our own Xvfb, at the start size and at
# 1280 x 960: how evenly the puck moves on the presented frames and how soon the player's paddle
# follows the pointer (tools/motion_probe.cpp). A fresh game for each size; one table at the end,
# with the load average beside each row.
# Usage: bench/motion_probe.sh [rinkado=build/rinkado] [seconds=20] [trials=40] [poll_us=0]
#   poll_us spaces the probe's reads of the window; 0 reads back to back (finest timing, but the
#   probe and the X server then keep most of a core busy between them).
#   MOTION_PROBE=path picks another probe (default: build/motion_probe next to this tree's game).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
game=$(realpath "${1:-$root/build/rinkado}")
seconds=${2:-20}
trials=${3:-40}
poll_us=${4:-0}
probe=$(realpath "${MOTION_PROBE:-$root/build/motion_probe}")

# shellcheck source=bench/private_xvfb.sh
source "$(dirname "$0")/private_xvfb.sh"
require_tools motion_probe.sh "$game" "$probe"
command -v xdotool >/dev/null || { echo "motion_probe.sh: xdotool is not installed" >&2; exit 1; }

export RINKADO_ASSETS="$root/assets"
unset SDL_VIDEODRIVER

start_private_xvfb motion_probe.sh
game_pid=
stop_game() {
  if [[ -n "$game_pid" ]]; then kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; fi
  game_pid=
}
trap 'stop_game; stop_private_xvfb' EXIT

load() { cut -d' ' -f1-3 /proc/loadavg; }

# run_size W H: a fresh game in a window of W x H at the screen's corner (the probe reads the
# window's pixels, which needs all of it on the screen); the probe's report goes to $work.
run_size() {
  local w=$1 h=$2 win=
  "$game" >"$work/game-${w}x$h.log" 2>&1 &
  game_pid=$!
  for _ in $(seq 300); do
    win=$(xdotool search --name '^Rinkado$' 2>/dev/null | head -n1) && [[ -n "$win" ]] && break
    kill -0 "$game_pid" 2>/dev/null || { echo "motion_probe.sh: the game exited:" >&2; cat "$work/game-${w}x$h.log" >&2; exit 1; }
    sleep 0.1
  done
  [[ -n "$win" ]] || { echo "motion_probe.sh: no window named Rinkado within 30 s" >&2; exit 1; }
  # The game places its new window itself a moment after mapping it: ask again until the window
  # has stayed where it was put for three checks in a row.
  local settled=0
  for _ in $(seq 30); do
    if xdotool getwindowgeometry "$win" | tr '\n' ' ' | grep -q "Position: 0,0 .*Geometry: ${w}x$h"; then
      ((++settled >= 3)) && break
    else
      settled=0
      xdotool windowmove "$win" 0 0 windowsize "$win" "$w" "$h"
    fi
    sleep 0.3
  done
  ((settled >= 3)) || { echo "motion_probe.sh: the window would not stay at 0,0 in ${w}x$h" >&2; exit 1; }
  # Let the game settle into the new size before anything is timed.
  sleep 1
  load >"$work/load-${w}x$h"
  "$probe" "$win" "$seconds" "$trials" "$poll_us" | tee "$work/probe-${w}x$h.txt" | grep -v '^summary' || true
  load >>"$work/load-${w}x$h"
  stop_game
}

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "Game $game under Xvfb on $DISPLAY; ${seconds} s of rally and ${trials} paddle drags per size," \
  "$([[ "$poll_us" == 0 ]] && echo "reads back to back" || echo "a read every $poll_us µs")"
echo
sizes=("345 540" "1280 960")
for size in "${sizes[@]}"; do
  read -r w h <<<"$size"
  run_size "$w" "$h"
  echo
done

# field FILE KEY: KEY's value on the summary line of FILE ("-" when the probe gave none).
field() {
  local v
  v=$(grep '^summary' "$1" 2>/dev/null | grep -o " $2=[^ ]*" | cut -d= -f2)
  echo "${v:--}"
}
echo "| window | frames/s | frame interval ms: median (p5–p95) | puck px/ms: median (p5–p95) | step spread over 6 steps: median / p90 | paddle latency ms: median / p95 (trials) | load average at start; at end |"
echo "|---|---|---|---|---|---|---|"
for size in "${sizes[@]}"; do
  read -r w h <<<"$size"
  f="$work/probe-${w}x$h.txt"
  echo "| $w × $h | $(field "$f" frames_per_s)" \
    "| $(field "$f" interval_median) ($(field "$f" interval_p5)–$(field "$f" interval_p95))" \
    "| $(field "$f" speed_median) ($(field "$f" speed_p5)–$(field "$f" speed_p95))" \
    "| $(field "$f" spread_median) / $(field "$f" spread_p90)" \
    "| $(field "$f" latency_median) / $(field "$f" latency_p95) ($(field "$f" latency_trials))" \
    "| $(head -n1 "$work/load-${w}x$h"); $(tail -n1 "$work/load-${w}x$h") |"
done
