#!/usr/bin/env bash
# Started under a limit too low for its window (address space, open files), the game ends with
# exit code 1 and one sentence that names that limit: not a missing display, not a GL driver to
# install.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb

# case | prlimit's option | what the one line must contain
cases=(
  "150 MB of address space|--as=$((150 << 20))|not enough memory"
  "five open files|--nofile=5|Too many open files to open the game's window: the process may have 5 open at once"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name limit expected <<<"${entry}"
  err="${E2E_WORK}/err.txt"
  code=0
  timeout -s KILL 30 env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY prlimit "${limit}" "${GAME_EXE}" \
    >"${E2E_WORK}/out.txt" 2>"${err}" || code=$?
  ((code == 1)) || fail "${name}: exit code ${code}, expected 1; stderr: $(cat "${err}")"
  (($(wc -l <"${err}") == 1)) || fail "${name}: expected one line on stderr, got: $(cat "${err}")"
  grep -Eq '^rinkado: .+\.$' "${err}" || fail "${name}: not one sentence of the game's: $(cat "${err}")"
  grep -qF "${expected}" "${err}" || fail "${name}: expected '${expected}' in: $(cat "${err}")"
  ! grep -qE 'install|could not be opened' "${err}" || fail "${name}: blames the system: $(cat "${err}")"
  note "${name} (${limit}): $(cat "${err}")"
done
pass
