#!/usr/bin/env bash
# `make install` then `make uninstall` leave the prefix as they found it: every file installed is
# removed, and so is every folder the install made, while folders that were there before (even
# empty ones) and other programs' files stay. A build that lacks a file the install takes (as one
# made by `make run` lacks the manual page) installs nothing and says to run `make build`.
# Usage: test_install.sh <build folder>
BUILD_DIR="$(cd "${1:?usage: test_install.sh <build folder>}" && pwd)"
source "$(dirname "$0")/../e2e/harness.sh"
SOURCE_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
command -v make >/dev/null 2>&1 || fail "make is missing: run scripts/install-deps.sh"
e2e_init "${BUILD_DIR}/rinkado"

# The install's records live in the build folder: whatever a real install left there is put back,
# and so is the manual page the last case takes away.
records=(install_manifest.txt install_folders.txt)
for record in "${records[@]}"; do
  [[ -f "${BUILD_DIR}/${record}" ]] && cp "${BUILD_DIR}/${record}" "${E2E_WORK}/${record}.kept"
done
man_page="${BUILD_DIR}/data/rinkado.6.gz"
restore_records() {
  for record in "${records[@]}"; do
    rm -f "${BUILD_DIR}/${record}"
    if [[ -f "${E2E_WORK}/${record}.kept" ]]; then
      cp "${E2E_WORK}/${record}.kept" "${BUILD_DIR}/${record}"
    fi
  done
  if [[ -f "${E2E_WORK}/man-page.kept" && ! -e "${man_page}" ]]; then
    mv "${E2E_WORK}/man-page.kept" "${man_page}"
  fi
  e2e_cleanup
}
trap restore_records EXIT

# What `make install` checks before copying is every file the install rules copy: each source of
# a file(INSTALL) in CMake's install script (not the destination, not a pattern) is on the list.
inputs="${BUILD_DIR}/install_inputs.txt"
[[ -f "${inputs}" ]] || fail "no ${inputs}: the build lists no files for make install to check"
taken="$(awk '/file\(INSTALL/ { inside = 1 }
              inside { line = $0; gsub(/REGEX "[^"]*"/, "", line)
                       while (match(line, /"\/[^"]*"/)) {
                         path = substr(line, RSTART + 1, RLENGTH - 2); sub(/\/$/, "", path)
                         print path; line = substr(line, RSTART + RLENGTH) } }
              inside && /\)[[:space:]]*$/ { inside = 0 }' "${BUILD_DIR}/cmake_install.cmake" |
         LC_ALL=C sort -u)"
[[ -n "${taken}" ]] || fail "found no installed file in ${BUILD_DIR}/cmake_install.cmake"
unlisted="$(LC_ALL=C comm -23 <(echo "${taken}") <(LC_ALL=C sort -u "${inputs}"))"
[[ -z "${unlisted}" ]] || fail "the install copies files make install does not check first: ${unlisted}"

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

# A build without its manual page (as `make run` leaves it): refused before anything is copied,
# with the file named and the target that makes it.
stage="${E2E_WORK}/no-man-page"
mkdir -p "${stage}/root"
mv "${man_page}" "${E2E_WORK}/man-page.kept"
code=0
make -s -C "${SOURCE_DIR}" install BUILD_DIR="${BUILD_DIR}" PREFIX=/usr/local \
  DESTDIR="${stage}/root" >"${stage}.install.log" 2>&1 || code=$?
mv "${E2E_WORK}/man-page.kept" "${man_page}"
((code != 0)) || fail "without the manual page make install succeeded: $(cat "${stage}.install.log")"
if ! grep -q "rinkado.6.gz" "${stage}.install.log" || ! grep -q "make build" "${stage}.install.log"; then
  fail "without the manual page make install did not name it and 'make build':" \
    "$(cat "${stage}.install.log")"
fi
left="$(tree_of "${stage}/root")"
[[ -z "${left}" ]] || fail "without the manual page make install still copied: ${left}"
note "a build without its manual page: $(grep -m1 'make build' "${stage}.install.log")"
pass
