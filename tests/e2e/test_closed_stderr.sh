#!/usr/bin/env bash
# Started with stderr closed, a game that cannot start still ends at once. Descriptor 2 is then
# free, and the first file or connection opened (the X connection) would take it: the error
# sentence, written into that connection, left the game waiting for the server for ever.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb

game="$(lone_game_copy)"
texture="$(dirname "${game}")/stone.png"
# Run from the work folder, where no ./assets can supply the texture either.
cd "${E2E_WORK}"

for kind in missing-texture corrupt-texture no-gl-driver; do
  rm -f "${texture}"
  env_args=(-u RINKADO_ASSETS -u SDL_VIDEODRIVER)
  case "${kind}" in
    missing-texture) ;;
    corrupt-texture) printf 'this is not a PNG file' >"${texture}" ;;
    # Fails after the X connection is open, where the closed descriptor matters most.
    no-gl-driver)
      cp "${E2E_TEXTURE}" "${texture}"
      env_args+=(LIBGL_DRIVERS_PATH=/nonexistent)
      ;;
  esac
  start="$(date +%s.%N)"
  code=0
  # A hang is for ever; the game takes about 0.1 s, and 5 s leaves room for a busy machine.
  timeout -s KILL 5 env "${env_args[@]}" "${game}" >"${E2E_WORK}/${kind}.out" 2>&- || code=$?
  elapsed="$(awk -v a="${start}" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')"
  ((code != 137)) || fail "${kind}: still running after 5 s with stderr closed"
  ((code == 1)) || fail "${kind}: exit code ${code}, expected 1"
  [[ ! -s "${E2E_WORK}/${kind}.out" ]] || fail "${kind}: wrote to stdout: $(head -c 200 "${E2E_WORK}/${kind}.out")"
  note "${kind}: exit 1 after ${elapsed} s"
done
pass
