#!/usr/bin/env bash
# Prints the game's CPU table under its own Xvfb: for each state and window size, the whole
# process's CPU beside a bare SDL + OpenGL window of the same size, the ratio, paints per second
# and peak RSS, each the median of several rounds. The programs alternate within each round, so
# a change in the machine's load hits them alike; the load average is printed on every row.
# A row "menu W H unfocused" runs the game with the keyboard focus on another window of its own
# (the background's rate). The first row also runs a yardstick for memory: a window drawing one
# lit, textured cube. Then the start-up rows: exec to the first presented frame of the game and
# of the bare window, alternating, with Mesa's shader cache disabled (a cold start, as the first
# run after an install or a new driver) and enabled (warm), with where the game's time went.
# Given a second build directory, its loop_probe runs in the same rounds as "before".
# Usage: bench/cpu_table.sh [build-dir=build] [rounds=3] [seconds=10] [before-build-dir]
#   CPU_TABLE_ROWS="state w h [unfocused];..." measures other rows; STARTUP_RUNS (default 7)
#   sets the start-up runs per row, 0 leaves those rows out. The "before" build's start-up runs
#   too when it has a startup_probe.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
seconds=${3:-10}
before=${4:+$(cd "$4" && pwd)}

source "$(dirname "$0")/private_xvfb.sh"
require_tools cpu_table.sh "$build/loop_probe" "$build/bare_window" "$build/startup_probe" \
  ${before:+"$before/loop_probe"}
startup_runs=${STARTUP_RUNS:-7}

export RINKADO_ASSETS="$root/assets"
unset SDL_VIDEODRIVER

# Our own X server on a free display; only that process is stopped at the end.
start_private_xvfb cpu_table.sh

# median FILE KEY: the median of KEY=value over the lines of FILE (the whole key: first_frame_ms
# is not exec_to_first_frame_ms).
median() {
  grep -oE "(^| )$2=[0-9.]*" "$1" | cut -d= -f2 | sort -n |
    awk '{v[NR] = $1} END {if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
load() { cut -d' ' -f1 /proc/loadavg; }

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "Renderer under Xvfb on $DISPLAY; median of $rounds rounds of ${seconds} s; CPU in % of one core"
echo

# CPU_TABLE_ROWS="state w h [unfocused];..." measures other rows (the first one also runs the
# cube).
rows=("play 345 540" "help 345 540" "menu 345 540" "menu 1280 960" "menu 345 540 unfocused"
      "menu 1280 960 unfocused" "menu 1920 1080 unfocused" "play 1280 960" "play 1920 1080")
if [[ -n "${CPU_TABLE_ROWS:-}" ]]; then IFS=';' read -r -a rows <<<"$CPU_TABLE_ROWS"; fi
header="| state, window | Rinkado CPU |"
rule="|---|---|"
if [[ -n "$before" ]]; then header+=" before (paints/s) |"; rule+="---|"; fi
header+=" bare window | ratio | paints/s | peak RSS game / bare (MB) | load average |"
rule+="---|---|---|---|---|"
table=("$header" "$rule")
phases=()
for row in "${rows[@]}"; do
  read -r state w h focus <<<"$row"
  # An unfocused run counts only if the window stayed without focus to its end.
  wanted='^summary'
  [[ "${focus:-}" == unfocused ]] && wanted='^summary.* focused=0 '
  label="$state${focus:+ $focus}"
  : >"$work/game"; : >"$work/bare"; : >"$work/cube"; : >"$work/before"; : >"$work/load"
  for i in $(seq "$rounds"); do
    load >>"$work/load"
    "$build/loop_probe" "$seconds" "$w" "$h" "$state" ${focus:+"$focus"} 2>/dev/null |
      grep "$wanted" >>"$work/game" || true
    "$build/bare_window" "$seconds" "$w" "$h" 2>/dev/null >>"$work/bare" || true
    # The fair yardstick for memory: a window that compiles and runs a shader like ours.
    if [[ "$row" == "${rows[0]}" ]]; then
      "$build/bare_window" "$seconds" "$w" "$h" cube 2>/dev/null >>"$work/cube" || true
    fi
    if [[ -n "$before" ]]; then
      "$before/loop_probe" "$seconds" "$w" "$h" "$state" ${focus:+"$focus"} 2>/dev/null |
        grep "$wanted" >>"$work/before" || true
    fi
    echo "  $label $w x $h round $i: game $(grep -o 'cpu_percent=[0-9.]*' "$work/game" | tail -n1)" \
      "bare $(grep -o 'cpu_percent=[0-9.]*' "$work/bare" | tail -n1)" \
      "${before:+before $(grep -o 'cpu_percent=[0-9.]*' "$work/before" | tail -n1)} load $(load)"
  done
  loads=$(tr '\n' ' ' <"$work/load" | sed 's/ $//')
  line=$(awk -v s="$label" -v w="$w" -v h="$h" -v g="$(median "$work/game" cpu_percent)" \
    -v b="$(median "$work/bare" cpu_percent)" -v p="$(median "$work/game" paints_per_s)" \
    -v gk="$(median "$work/game" peak_rss_kb)" -v bk="$(median "$work/bare" peak_rss_kb)" \
    -v pre="$([[ -n "$before" ]] && median "$work/before" cpu_percent)" \
    -v prep="$([[ -n "$before" ]] && median "$work/before" paints_per_s)" -v l="$loads" 'BEGIN {
      out = sprintf("| %s, %d × %d | %.1f %% |", s, w, h, g);
      if (pre == "nan") out = out " — |";  # the earlier probe has no such run
      else if (pre != "") out = out sprintf(" %.1f %% (%.0f) |", pre, prep);
      out = out sprintf(" %.1f %% | %.1f × | %.0f | %.0f / %.0f | %s |", b, (b > 0 ? g / b : 0), p,
                        gk / 1024, bk / 1024, l);
      print out }')
  table+=("$line")
  if [[ "$row" == "${rows[0]}" ]]; then
    memory=$(awk -v g="$(median "$work/game" peak_rss_kb)" -v c="$(median "$work/cube" peak_rss_kb)" \
      -v b="$(median "$work/bare" peak_rss_kb)" -v s="$state" -v w="$w" -v h="$h" 'BEGIN {
        printf "Peak RSS, %s at %d × %d: game %.1f MB, lit textured cube %.1f MB (game %+.1f MB), bare window %.1f MB", s, w, h, g / 1024, c / 1024, (g - c) / 1024, b / 1024 }')
  fi
done

# Start-up: exec to the first presented frame, the game (the menu's first frame) against the bare
# window, cold and warm. The game's phases say where its time went (medians of the same runs).
for cache in cold warm; do
  ((startup_runs > 0)) || break
  disable=false
  [[ "$cache" == cold ]] && disable=true
  : >"$work/sgame"; : >"$work/sbare"; : >"$work/sbefore"; : >"$work/load"
  for i in $(seq "$startup_runs"); do
    load >>"$work/load"
    MESA_SHADER_CACHE_DISABLE=$disable "$build/startup_probe" --launch "$build/bare_window" 1 >>"$work/sbare" || true
    MESA_SHADER_CACHE_DISABLE=$disable "$build/startup_probe" --launch "$build/startup_probe" 1 >>"$work/sgame" || true
    if [[ -n "$before" && -x "$before/startup_probe" ]]; then
      MESA_SHADER_CACHE_DISABLE=$disable "$build/startup_probe" --launch "$before/startup_probe" 1 >>"$work/sbefore" || true
    fi
    echo "  start-up, $cache, run $i: game $(grep -o 'exec_to_first_frame_ms=[0-9.]*' "$work/sgame" | tail -n1)" \
      "bare $(grep -o 'exec_to_first_frame_ms=[0-9.]*' "$work/sbare" | tail -n1) load $(load)"
  done
  loads=$(tr '\n' ' ' <"$work/load" | sed 's/ $//')
  games=$(grep -o 'exec_to_first_frame_ms=[0-9.]*' "$work/sgame" | cut -d= -f2 | sort -n | tr '\n' ' ')
  table+=("$(awk -v c="$cache" -v g="$(median "$work/sgame" exec_to_first_frame_ms)" \
    -v b="$(median "$work/sbare" exec_to_first_frame_ms)" -v l="$loads" \
    -v pre="$([[ -n "$before" ]] && median "$work/sbefore" exec_to_first_frame_ms)" 'BEGIN {
      out = sprintf("| exec → first presented frame, %s (%s), 345 × 540 | %.0f ms |", c,
                    (c == "cold" ? "MESA_SHADER_CACHE_DISABLE=true" : "shader cache filled"), g);
      if (pre != "") out = out sprintf(" %.0f ms |", pre);
      printf "%s %.0f ms | %+.0f ms | | | %s |\n", out, b, g - b, l }')")
  phases+=("Start-up, $cache: game runs ${games}ms; medians: exec to main $(median "$work/sgame" exec_to_main_ms) ms, texture $(median "$work/sgame" image_ms) ms, window and renderer $(median "$work/sgame" open_ms) ms, form $(median "$work/sgame" form_ms) ms, first frame $(median "$work/sgame" first_frame_ms) ms")
done

echo
printf '%s\n' "${table[@]}"
echo
echo "$memory"
[[ ${#phases[@]} -eq 0 ]] || printf '%s\n' "${phases[@]}"
