#!/usr/bin/env bash
# Measures the real program under its own Xvfb: the loop's clock and paints at two window sizes,
# then start-up time and peak memory against a bare SDL + OpenGL window, each the median of
# several alternating runs. Prints every figure beside its target.
# Usage: bench/measure.sh [build-dir=build] [runs=5] [seconds=10]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
seconds=${3:-10}

source "$(dirname "$0")/private_xvfb.sh"
require_tools measure.sh "$build/loop_probe" "$build/startup_probe" "$build/bare_window"

export RINKADO_ASSETS="$root/assets"
unset SDL_VIDEODRIVER

# Our own X server on a free display; only that process is stopped at the end.
start_private_xvfb measure.sh

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Xvfb on $DISPLAY; $runs start-up runs of ${seconds} s each"
echo

echo "== Real loop, ${seconds} s of play, 345 x 540"
"$build/loop_probe" "$seconds" 345 540 || true
echo
echo "== Real loop, ${seconds} s of play, 1280 x 960 (the clock must hold; paints may drop)"
"$build/loop_probe" "$seconds" 1280 960 || true
echo

# Alternate the two programs so that a change in the machine's load hits both alike.
: >"$work/bare"
: >"$work/game"
for i in $(seq "$runs"); do
  "$build/startup_probe" --launch "$build/bare_window" "$seconds" >>"$work/bare"
  "$build/startup_probe" --launch "$build/startup_probe" "$seconds" >>"$work/game"
  echo "  run $i: bare $(tail -n1 "$work/bare")"
  echo "         game $(tail -n1 "$work/game")"
done

# median FILE KEY: the median of KEY=value over the lines of FILE.
median() {
  grep -o "$2=[0-9.]*" "$1" | cut -d= -f2 | sort -n |
    awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
bare_ms=$(median "$work/bare" exec_to_first_frame_ms)
game_ms=$(median "$work/game" exec_to_first_frame_ms)
bare_kb=$(median "$work/bare" peak_rss_kb)
game_kb=$(median "$work/game" peak_rss_kb)

echo
echo "== Start-up and memory, median of $runs runs"
awk -v bm="$bare_ms" -v gm="$game_ms" -v bk="$bare_kb" -v gk="$game_kb" 'BEGIN {
  d = gm - bm; r = gk / bk;
  printf "  %-34s %12s %12s %12s   %s\n", "", "bare window", "Rinkado", "difference", "target";
  printf "  %-34s %12.1f %12.1f %+12.1f   <= +150 ms   %s\n", "exec to first presented frame, ms", bm, gm, d, (d <= 150 ? "ok" : "MISSED");
  printf "  %-34s %12.0f %12.0f %11.3fx   <= 1.15x     %s\n", "peak RSS after play, kB", bk, gk, r, (r <= 1.15 ? "ok" : "MISSED");
}'
