#!/usr/bin/env bash
# `make install` then `make uninstall` leave the prefix as they found it: every file installed is
# removed, and so is every folder the install made, while folders that were there before (even
# empty ones) and other programs' files stay.
# Usage: test_install.sh <build folder>
BUILD_DIR="$(cd "${1:?usage: test_install.sh <build folder>}" && pwd)"
source "$(dirname "$0")/../e2e/harness.sh"
SOURCE_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
command -v make >/dev/null 2>&1 || fail "make is missing: run scripts/install-deps.sh"
e2e_init "${BUILD_DIR}/rinkado"

# The install's records live in the build folder: whatever a real install left there is put back.
records=(install_manifest.txt install_folders.txt)
for record in "${records[@]}"; do
  [[ -f "${BUILD_DIR}/${record}" ]] && cp "${BUILD_DIR}/${record}" "${E2E_WORK}/${record}.kept"
done
restore_records() {
  for record in "${records[@]}"; do
    rm -f "${BUILD_DIR}/${record}"
    if [[ -f "${E2E_WORK}/${record}.kept" ]]; then
      cp "${E2E_WORK}/${record}.kept" "${BUILD_DIR}/${record}"
    fi
  done
  e2e_cleanup
}
trap restore_records EXIT

# Lists every folder and file under a folder, relative to it.
tree_of() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }

# case | prefix | what is there before the install (folders end in /)
cases=(
  "fresh DESTDIR|/opt/rinkado|"
  "prefix in use|/usr/local|share/man/ share/applications/a.desktop games/a share/icons/hicolor/a"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name prefix existing <<<"${entry}"
  stage="${E2E_WORK}/${name// /-}"
  destdir="${stage}/root"
  for path in ${existing}; do
    if [[ "${path}" == */ ]]; then
      mkdir -p "${destdir}${prefix}/${path}"
    else
      mkdir -p "$(dirname "${destdir}${prefix}/${path}")"
      echo "not ours" >"${destdir}${prefix}/${path}"
    fi
  done
  mkdir -p "${stage}"
  before="$(tree_of "${stage}")"

  make -s -C "${SOURCE_DIR}" install BUILD_DIR="${BUILD_DIR}" PREFIX="${prefix}" \
    DESTDIR="${destdir}" >"${stage}.install.log" 2>&1 ||
    { cat "${stage}.install.log" >&2; fail "${name}: make install failed"; }
  [[ -x "${destdir}${prefix}/games/rinkado" ]] ||
    fail "${name}: no ${prefix}/games/rinkado installed"
  installed="$(wc -l <"${BUILD_DIR}/install_manifest.txt")"

  make -s -C "${SOURCE_DIR}" uninstall BUILD_DIR="${BUILD_DIR}" DESTDIR="${destdir}" \
    >"${stage}.uninstall.log" 2>&1 ||
    { cat "${stage}.uninstall.log" >&2; fail "${name}: make uninstall failed"; }
  after="$(tree_of "${stage}")"
  [[ "${after}" == "${before}" ]] ||
    fail "${name}: after make uninstall, not as before the install:" \
      "$(diff <(echo "${before}") <(echo "${after}"))"
  note "${name}: ${installed} files installed, then the prefix is as it was"
done
pass
