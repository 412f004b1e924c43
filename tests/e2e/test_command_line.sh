#!/usr/bin/env bash
# --help and --version answer on stdout with status 0 and need no display, and fail with status 1
# and one line on stderr when stdout takes nothing (a full device, or closed at start); a wrong option or a stray word gives one line
# of error (control bytes in it shown as \xHH), then the usage, on stderr only, with status 2.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"

# run <args...>: OUT, ERR and CODE of the game with no display at all; stdout goes to STDOUT_TO
# when set.
run() {
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${GAME_EXE}" "$@" \
    >"${STDOUT_TO:-${E2E_WORK}/out}" 2>"${E2E_WORK}/err"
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
# The rest is in the manual, which points back here.
[[ "$(tail -n 1 <<<"${OUT}")" == *": man rinkado" ]] || fail "--help does not end on the manual: ${OUT}"

run --version
((CODE == 0)) || fail "--version exited with ${CODE}"
[[ "${OUT}" =~ ^Rinkado\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '${OUT}'"

# An answer that cannot be written is a failure, said in one line, as the standard tools do.
for option in --help --version; do
  : >"${E2E_WORK}/out"
  STDOUT_TO=/dev/full run "${option}"
  ((CODE == 1)) || fail "${option} >/dev/full exited with ${CODE}, expected 1"
  [[ "${ERR}" == "rinkado: write error: No space left on device" ]] ||
    fail "${option} >/dev/full said on stderr: '${ERR}'"
done

# Started with stdout closed, the answer goes nowhere: the same failure.
for option in --help --version; do
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${GAME_EXE}" "${option}" >&- 2>"${E2E_WORK}/err"
  CODE=$?
  set -e
  ((CODE == 1)) || fail "${option} >&- exited with ${CODE}, expected 1"
  [[ "$(cat "${E2E_WORK}/err")" == "rinkado: write error: Bad file descriptor" ]] ||
    fail "${option} >&- said on stderr: '$(cat "${E2E_WORK}/err")'"
done

# The terminal that shows the error must get no escape sequence from the argument.
run $'--\e]0;title\a\e[2J'
((CODE == 2)) || fail "an option with escape bytes exited with ${CODE}, expected 2"
[[ "$(head -n 1 <<<"${ERR}")" == "rinkado: unknown option '--\x1b]0;title\x07\x1b[2J'." ]] ||
  fail "an option with escape bytes gave the error line '$(head -n 1 <<<"${ERR}" | od -c | head -n 3)'"
! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "${E2E_WORK}/err" || fail "control bytes reached stderr"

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
