#!/usr/bin/env bash
# The same commit makes the same package: the game built a second time from the same sources, in
# another build folder, minutes later and under another umask, packs as `make package` does into
# a .deb identical byte for byte to the one from the given build folder. Both take their times
# from the last commit (SOURCE_DATE_EPOCH is left unset, so that the default is what is tested).
# Usage: test_reproducible.sh <build folder>
BUILD_DIR="$(cd "${1:?usage: test_reproducible.sh <build folder>}" && pwd)"
source "$(dirname "$0")/../e2e/harness.sh"
SOURCE_DIR="$(cd "$(dirname "$0")/../.." && pwd)"

for tool in cmake cpack dpkg-deb ar cmp; do
  command -v "${tool}" >/dev/null 2>&1 || fail "${tool} is missing: run scripts/install-deps.sh"
done
e2e_init "${BUILD_DIR}/rinkado"
unset SOURCE_DATE_EPOCH

# pack <build folder> <package folder>: packs as `make package` does, umask included.
pack() {
  (cd "$1" && umask 022 && cpack -G DEB -B "$2" >"$2.log" 2>&1) ||
    { cat "$2.log" >&2; fail "cpack failed in $1"; }
}
pack "${BUILD_DIR}" "${E2E_WORK}/first"
first="$(ls "${E2E_WORK}"/first/rinkado_*.deb)"

# The second build: the first one's compiler and flags, nothing else carried over.
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "${BUILD_DIR}/CMakeCache.txt"; }
second_dir="${E2E_WORK}/second-build"
settings=()
for name in CMAKE_BUILD_TYPE CMAKE_C_COMPILER CMAKE_CXX_COMPILER CMAKE_CXX_FLAGS \
  CMAKE_EXE_LINKER_FLAGS RINKADO_HARDENING; do
  settings+=("-D${name}=$(cache_value "${name}")")
done
(
  umask 0027
  cmake -S "${SOURCE_DIR}" -B "${second_dir}" "${settings[@]}" \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"${E2E_WORK}/configure.log" 2>&1 ||
    { cat "${E2E_WORK}/configure.log" >&2; exit 1; }
  cmake --build "${second_dir}" -j"$(nproc)" --target rinkado desktop_data \
    >"${E2E_WORK}/build.log" 2>&1 || { tail -n 30 "${E2E_WORK}/build.log" >&2; exit 1; }
) || fail "the second build failed"
pack "${second_dir}" "${E2E_WORK}/second"
second="$(ls "${E2E_WORK}"/second/rinkado_*.deb)"

if ! cmp -s "${first}" "${second}"; then
  # Say where they part: the archive's members, then the files and the listing of the data.
  for deb in "${first}" "${second}"; do
    mkdir -p "${deb}.parts"
    (cd "${deb}.parts" && ar x "${deb}" && mkdir control && tar -xf control.tar.* -C control)
    dpkg-deb --fsys-tarfile "${deb}" | TZ=UTC tar -tv --full-time >"${deb}.listing"
  done
  diff -r "${first}.parts/control" "${second}.parts/control" >&2 || true
  diff "${first}.listing" "${second}.listing" >&2 || true
  fail "two builds of the same sources made different packages: ${first} and ${second}"
fi
note "two builds, two identical packages ($(stat -c %s "${first}") bytes," \
  "sha256 $(sha256sum "${first}" | cut -c1-16))"
pass
