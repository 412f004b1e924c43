#!/usr/bin/env bash
# Sound through SDL's disk audio driver: a short match at the fastest setting writes bursts of
# sound around each goal with silence between them; the same match with --mute, and with sound
# toggled off by M, writes silence. Nothing reaches full scale (the limiter), and M pressed
# while sounds play fades them: no click where the silence it makes begins.
# SOUND_SECONDS (default 8) sets how long the run with M pressed again and again plays, and
# SOUND_BAR_X where the bar is set for it (100 the fastest puck, 236 the slowest).
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
command -v sox >/dev/null || fail "sox is missing: run scripts/install-deps.sh"
start_xvfb

export SDL_AUDIODRIVER=disk
REAL_EXE="${GAME_EXE}"

# play <name> [option]: the game with its sound going to <name>.raw, the bar at BAR_X (its
# fastest unless set), "Jouer", six seconds of play (five goals or so) or what `before` and
# `during` do, then closed.
BAR_X=100
before() { :; }
during() { sleep 6; }
play() {
  export SDL_DISKAUDIOFILE="${E2E_WORK}/$1.raw"
  if [[ -n "${2:-}" ]]; then
    GAME_EXE="${E2E_WORK}/with-option"
    printf '#!/bin/sh\nexec "%s" %s\n' "${REAL_EXE}" "$2" >"${GAME_EXE}"
    chmod +x "${GAME_EXE}"
  else
    GAME_EXE="${REAL_EXE}"
  fi
  start_game
  before
  click_at "${BAR_X}" 526  # the bar
  click_at 51 520          # "Jouer"
  during
  kill "${GAME_PID}"
  wait "${GAME_PID}" 2>/dev/null || true
  GAME_PID=""
  [[ -s "${SDL_DISKAUDIOFILE}" ]] || fail "$1: the disk audio file is empty or missing"
}

# bursts <file>: "<peak> <bursts> <quiet windows> <windows> <clamped> <step into silence>" over
# windows of 50 ms of the 48 kHz float stereo stream; a burst is a run of windows above -40 dBFS
# after a quiet one. Clamped: samples at full scale. Step into silence: the largest jump between
# samples over the last millisecond before each run of 50 ms or more of exact zeros (where a
# voice cut mid-wave clicks; the effects' own ends are already near zero).
bursts() {
  sox -t raw -r 48000 -e floating-point -b 32 -c 2 "$1" -t dat - 2>/dev/null |
    awk 'function abs(x) { return x < 0 ? -x : x }
         !/^;/ {
           n++; v = abs($2); w = abs($3); if (w > v) v = w;
           if (v > win) win = v; if (v > peak) peak = v;
           if (v >= 0.9999) clamped++
           j = abs($2 - l); k = abs($3 - r); if (k > j) j = k
           l = $2; r = $3; jump[n % 48] = j
           if (v == 0) {
             if (zeros == 0) { onset = 0; for (i in jump) if (jump[i] > onset) onset = jump[i] }
             if (++zeros == 2400 && onset > step) step = onset
           } else zeros = 0
           if (n % 2400 == 0) {
             windows++
             if (win > 0.01) { if (!loud) bursts++; loud = 1 } else { quiet++; loud = 0 }
             win = 0
           }
         }
         END { printf "%.3f %d %d %d %d %.4f\n", peak, bursts, quiet, windows, clamped, step }'
}

play sound
read -r peak count quiet windows clamped _ <<<"$(bursts "${E2E_WORK}/sound.raw")"
note "with sound: peak ${peak}, ${count} bursts, ${quiet} of ${windows} windows quiet, ${clamped} clamped"
((windows >= 100)) || fail "only ${windows} windows of 50 ms were written in six seconds of play"
((count >= 3)) || fail "${count} bursts of sound in a match with a goal every 1.1 s"
# At this speed a goal cue, its tail and the next serve fill most of each point; a voice that
# never ended would leave no quiet at all.
((quiet >= windows / 5)) || fail "sound nearly all the time (${quiet} of ${windows} windows quiet)"
awk -v p="${peak}" 'BEGIN { exit !(p > 0.1 && p <= 1.0) }' || fail "peak level ${peak}"
((clamped == 0)) || fail "${clamped} samples at full scale"

play muted --mute
read -r peak count quiet windows _ <<<"$(bursts "${E2E_WORK}/muted.raw")"
note "with --mute: peak ${peak} over ${windows} windows"
((windows >= 100)) || fail "--mute: only ${windows} windows written"
awk -v p="${peak}" 'BEGIN { exit !(p == 0) }' || fail "--mute: sound at peak ${peak}"

# M in the window: off before play starts, on again three seconds into it.
before() { xdotool key --window "${WIN}" m; }
during() {
  sleep 3
  xdotool key --window "${WIN}" m
  sleep 3
}
play toggled
read -r peak count quiet windows _ <<<"$(bursts "${E2E_WORK}/toggled.raw")"
head -c $((48000 * 8 * 25 / 10)) "${E2E_WORK}/toggled.raw" >"${E2E_WORK}/toggled-off.raw"
read -r offPeak _ <<<"$(bursts "${E2E_WORK}/toggled-off.raw")"
note "M off then on: peak ${offPeak} in the first 2.5 s, ${count} bursts in all"
awk -v p="${offPeak}" 'BEGIN { exit !(p == 0) }' || fail "sound at ${offPeak} while muted by M"
((count >= 2)) || fail "no sound after M turned it on again (${count} bursts)"

# M pressed every 0.7 s through play: each time sound goes off, what plays fades out.
BAR_X="${SOUND_BAR_X:-100}"
before() { :; }
during() {
  local end=$((SECONDS + ${SOUND_SECONDS:-8}))
  while ((SECONDS < end)); do
    sleep 0.7
    xdotool key --window "${WIN}" m
  done
}
play pressed
read -r peak count quiet windows clamped step <<<"$(bursts "${E2E_WORK}/pressed.raw")"
note "M every 0.7 s for ${SOUND_SECONDS:-8} s at bar x ${BAR_X}: peak ${peak}, ${count} bursts in ${windows} windows, ${clamped} clamped, largest step into silence ${step}"
((clamped == 0)) || fail "${clamped} samples at full scale"
awk -v s="${step}" 'BEGIN { exit !(s <= 0.02) }' || fail "a step of ${step} where M silenced the sound"

pass
