#!/usr/bin/env bash
# --help and --version answer on stdout with status 0 and need no display; a wrong option or a
# stray word gives one line of error, then the usage, on stderr only, with status 2.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"

# run <args...>: OUT, ERR and CODE of the game with no display at all.
run() {
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${GAME_EXE}" "$@" \
    >"${E2E_WORK}/out" 2>"${E2E_WORK}/err"
  CODE=$?
  set -e
  OUT="$(cat "${E2E_WORK}/out")"
  ERR="$(cat "${E2E_WORK}/err")"
}

run --help
((CODE == 0)) || fail "--help exited with ${CODE}: ${ERR}"
[[ -z "${ERR}" ]] || fail "--help wrote to stderr: ${ERR}"
[[ "$(head -n 1 <<<"${OUT}")" == "Usage: rinkado [OPTION]..." ]] || fail "--help printed: ${OUT}"
for option in --fullscreen --help --version; do
  grep -q -- "^  ${option} " <<<"${OUT}" || fail "--help has no line for ${option}"
done

run --version
((CODE == 0)) || fail "--version exited with ${CODE}"
[[ "${OUT}" =~ ^Rinkado\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '${OUT}'"

for args in "--versions" "--help=all" "table" "--fullscreen extra"; do
  # shellcheck disable=SC2086
  run ${args}
  ((CODE == 2)) || fail "'${args}' exited with ${CODE}, expected 2"
  [[ -z "${OUT}" ]] || fail "'${args}' wrote to stdout: ${OUT}"
  first="$(head -n 1 <<<"${ERR}")"
  [[ "${first}" == "rinkado: unknown option '"*"'." || "${first}" == "rinkado: unexpected argument '"*"'." ]] ||
    fail "'${args}' gave the error line '${first}'"
  [[ "$(sed -n 2p <<<"${ERR}")" == "Usage: rinkado [OPTION]..." ]] || fail "'${args}' gave no usage after the error"
done
pass
