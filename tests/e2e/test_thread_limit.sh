#!/usr/bin/env bash
# With the threads it may start limited (a limit on processes, prlimit --nproc, as a user with
# many running has), the game never aborts and never hangs: it paints, "Jouer" plays a match, in
# silence where no thread is left for the sound, and SIGTERM ends it with code 0. The limits: none
# beside the game's own thread, a few, and the software rasteriser's (a thread per CPU) with none
# to spare for the sound.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb

# Process limits do not bind root: as root the game runs as nobody, from a copy nobody can reach,
# with a cache folder it may write (Mesa's shader cache starts a thread of its own).
game="$(lone_game_copy)"
cp "${E2E_TEXTURE}" "$(dirname "${game}")/stone.png"
chmod 755 "${E2E_WORK}" "$(dirname "${game}")"
mkdir -m 0777 "${E2E_WORK}/cache"
as_player=()
user="$(id -u)"
if ((EUID == 0)); then
  as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  user=65534
fi
cpus="$(getconf _NPROCESSORS_ONLN)"

puck_moving() {
  game_alive || fail "${name}: the game died in play"
  capture_twice play 0.2 || return 1
  ((CHANGED > 0)) || { LAST="nothing moved between ${SHOT_A} and ${SHOT_B}"; return 1; }
  [[ -n "$(find_pixel "${SHOT_B}" "${TABLE[@]}" "${WHITISH}")" ]] ||
    { LAST="no white puck on the table in ${SHOT_B}"; return 1; }
}

# case | threads the game may have, its own included
cases=(
  "its own thread only|1"
  "four threads|4"
  "the rasteriser's and its own|$((cpus + 1))"
)
for entry in "${cases[@]}"; do
  name="${entry%%|*}"
  threads="${entry#*|}"
  # The limit counts every process and thread of the (real) user, those already running included.
  # (ps fails when there are none.)
  running="$({ ps -L -U "${user}" --no-headers || true; } | wc -l)"
  # The sound would open if it could: SDL's dummy device needs no card.
  timeout -s KILL 60 env -u LP_NUM_THREADS -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
    "XDG_CACHE_HOME=${E2E_WORK}/cache" "HOME=${E2E_WORK}/cache" "${as_player[@]}" \
    prlimit --nproc=$((running + threads)) "${game}" >"${E2E_WORK}/game.log" 2>&1 &
  GAME_PID=$!
  wait_for 30 window_present || fail "${name}: no window within 30 s (exited: $(game_alive || echo yes))"
  wait_for 30 panel_painted || fail "${name}: the window stayed unpainted for 30 s"
  click_at 51 520 # "Jouer"
  LAST=""
  wait_for 15 puck_moving || fail "${name}: no play after 'Jouer': ${LAST}"
  sleep 1
  game_alive || fail "${name}: the game died during play: $(cat "${E2E_WORK}/game.log")"
  kill -TERM "${GAME_PID}"
  wait_game_exit 10 || fail "${name}: still running 10 s after SIGTERM"
  ((GAME_CODE == 0)) || fail "${name}: exit code ${GAME_CODE} after SIGTERM, expected 0: $(cat "${E2E_WORK}/game.log")"
  [[ ! -s "${E2E_WORK}/game.log" ]] || fail "${name}: the game printed: $(cat "${E2E_WORK}/game.log")"
  note "${name} (--nproc=$((running + threads))): painted, played, ended by SIGTERM with code 0"
done
pass
