#!/usr/bin/env bash
# Without any display the game neither hangs nor opens an invisible window: it exits with
# code 1 within a few seconds and says why in one sentence on stderr.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"

# The one sentence the game writes: "rinkado: ..." ending with a full stop.
SENTENCE='^rinkado: .+\.$'

# Two kinds of session: a login session without a display (a private runtime directory), and
# a bare environment without one, where system libraries may add their own complaints.
runtime="${E2E_WORK}/runtime"
mkdir -m 700 "${runtime}"
for session in login bare; do
  env_args=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)
  if [[ "${session}" == login ]]; then
    env_args+=("XDG_RUNTIME_DIR=${runtime}")
  else
    env_args+=(-u XDG_RUNTIME_DIR)
  fi
  err="${E2E_WORK}/${session}.err"
  code=0
  timeout 10 env "${env_args[@]}" "${GAME_EXE}" >"${E2E_WORK}/${session}.out" 2>"${err}" || code=$?
  ((code != 124)) || fail "${session} session: still running after 10 s without a display"
  ((code == 1)) || fail "${session} session: exit code ${code}, expected 1"
  [[ ! -s "${E2E_WORK}/${session}.out" ]] || fail "${session} session: wrote to stdout: $(head -c 200 "${E2E_WORK}/${session}.out")"
  if [[ "${session}" == login ]]; then
    (($(wc -l <"${err}") == 1)) || fail "${session} session: expected one line on stderr, got: $(cat "${err}")"
  fi
  # The game's own message is there exactly once, as the last line.
  (($(grep -c '^rinkado:' "${err}") == 1)) || fail "${session} session: expected one 'rinkado:' line, got: $(cat "${err}")"
  tail -n 1 "${err}" | grep -Eq "${SENTENCE}" || fail "${session} session: last line is not one sentence: $(tail -n 1 "${err}")"
  note "${session} session: exit 1, '$(tail -n 1 "${err}")'"
done
pass
