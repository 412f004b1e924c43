#!/usr/bin/env bash
# Packs the cross-built Windows game for players: the zip Rinkado-<version>-win64.zip (the game's
# folder as it runs: the stripped .exe, its DLLs, the texture, the font, the licences) and the
# installer Rinkado-<version>-win64-setup.exe made from the same folder by NSIS
# (cmake/windows/installer.nsi).
#
#   scripts/windows-package.sh BUILD_DIR PREFIX      # stages BUILD_DIR/rinkado.exe, packs both
#   scripts/windows-package.sh --from-stage DIR --version V --output OUT   # packs a staged folder
#
# PREFIX is scripts/windows-deps.sh's prefix (its DLLs and its share/licenses/). The zip is the
# same bytes for the same commit: its entries are sorted and dated from the last commit
# (SOURCE_DATE_EPOCH when set). The packages it needs: scripts/install-deps.sh windows.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NSI="${ROOT}/cmake/windows/installer.nsi"
TRIPLE=x86_64-w64-mingw32
GCC_RUNTIME=/usr/lib/gcc/${TRIPLE}/12-posix
MINGW_LIB=/usr/${TRIPLE}/lib
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# The date of every file and of the PE headers strip writes (binutils reads SOURCE_DATE_EPOCH).
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "${ROOT}" log -1 --format=%ct 2>/dev/null || echo 0)}"
export SOURCE_DATE_EPOCH

log() { echo "windows-package: $*" >&2; }
die() {
  log "$*"
  exit 1
}
usage() {
  die "usage: $0 BUILD_DIR PREFIX | $0 --from-stage DIR --version VERSION --output DIR"
}

# --- The game's folder --------------------------------------------------------------------------
# Copies what the game needs beside its .exe into STAGE, and the licences of everything in it
# under licenses/, one folder per component.
stage() {
  local build="$1" prefix="$2" stage="$3"
  local exe="${build}/rinkado.exe"
  [[ -f "${exe}" ]] || die "no ${exe}: build the game first (cmake --build --preset windows)"
  [[ -d "${prefix}/bin" && -d "${prefix}/share/licenses" ]] ||
    die "${prefix} is not a prefix of scripts/windows-deps.sh"
  rm -rf "${stage}"
  mkdir -p "${stage}/licenses"
  "${TRIPLE}-strip" -o "${stage}/rinkado.exe" "${exe}"
  cp "${prefix}"/bin/*.dll "${stage}/"
  cp "${GCC_RUNTIME}/libgcc_s_seh-1.dll" "${GCC_RUNTIME}/libssp-0.dll" \
    "${GCC_RUNTIME}/libstdc++-6.dll" "${MINGW_LIB}/libwinpthread-1.dll" "${stage}/"
  # Debian's MinGW runtime keeps its debugging symbols (libstdc++ is 23 MB with them, 2 without).
  "${TRIPLE}-strip" --strip-unneeded "${stage}"/*.dll
  cp "${ROOT}/assets/stone.png" "${FONT}" "${stage}/"

  # A .txt ending lets Windows open each licence with a double click.
  cp "${ROOT}/LICENSE" "${stage}/LICENSE.txt"
  local component file
  for component in SDL2 freetype libpng zlib libepoxy; do
    [[ -d "${prefix}/share/licenses/${component}" ]] || die "${prefix} has no licence of ${component}"
    mkdir -p "${stage}/licenses/${component}"
    for file in "${prefix}/share/licenses/${component}"/*; do
      file="$(basename "${file}")"
      cp "${prefix}/share/licenses/${component}/${file}" "${stage}/licenses/${component}/${file%.*}.txt"
    done
  done
  mkdir -p "${stage}/licenses/DejaVuSans" "${stage}/licenses/gcc-runtime" \
    "${stage}/licenses/winpthreads"
  cp /usr/share/doc/fonts-dejavu-core/copyright "${stage}/licenses/DejaVuSans/copyright.txt"
  # libgcc and libstdc++: GPL-3 with the GCC Runtime Library Exception, both quoted in Debian's
  # copyright file, which names the GPL's text by its place on Debian: it ships beside it.
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "${stage}/licenses/gcc-runtime/copyright.txt"
  cp /usr/share/common-licenses/GPL-3 "${stage}/licenses/gcc-runtime/GPL-3.txt"
  cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "${stage}/licenses/winpthreads/copyright.txt"
}

# --- The zip and the installer ------------------------------------------------------------------
pack() {
  local stage="$1" version="$2" out="$3"
  local name="Rinkado-${version}-win64"
  [[ -f "${stage}/rinkado.exe" ]] || die "${stage} holds no rinkado.exe"
  mkdir -p "${out}"
  out="$(cd "${out}" && pwd)"

  # Same modes and dates for everyone; zip stores local times, so the zone is fixed too.
  find "${stage}" -type d -exec chmod 755 {} +
  find "${stage}" -type f -exec chmod 644 {} +
  find "${stage}" -exec touch -h -d "@${SOURCE_DATE_EPOCH}" {} +
  rm -f "${out}/${name}.zip"
  (cd "${stage}" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort |
    TZ=UTC zip -q -X -9 -@ "${out}/${name}.zip")
  log "made ${out}/${name}.zip"

  # The uninstaller removes exactly what the installer put there: the staged files, then their
  # folders deepest first (only where left empty, so nothing the player added goes).
  local list="${out}/${name}-uninstall.nsh" size
  # shellcheck disable=SC2016  # $INSTDIR is NSIS's, not the shell's
  {
    (cd "${stage}" && find . -type f -printf '%P\n' | LC_ALL=C sort) |
      sed 's|/|\\|g; s|^|  Delete "$INSTDIR\\|; s|$|"|'
    (cd "${stage}" && find . -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort -r) |
      sed 's|/|\\|g; s|^|  RMDir "$INSTDIR\\|; s|$|"|'
  } >"${list}"
  # What Apps & features shows, in KiB.
  size=$(du -sk --apparent-size "${stage}" | cut -f1)
  makensis -V2 -INPUTCHARSET UTF8 \
    "-DVERSION=${version}" "-DSTAGE=${stage}" "-DUNINSTALL_LIST=${list}" \
    "-DESTIMATED_SIZE=${size}" "-DOUTFILE=${out}/${name}-setup.exe" "${NSI}" >&2
  rm -f "${list}"
  log "made ${out}/${name}-setup.exe"
}

# --- Arguments ----------------------------------------------------------------------------------
if [[ "${1:-}" == --from-stage ]]; then
  if (($# != 6)) || [[ "$3" != --version || "$5" != --output ]]; then usage; fi
  pack "$(cd "$2" && pwd)" "$4" "$6"
else
  (($# == 2)) || usage
  build="$(cd "$1" && pwd)"
  version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "${build}/CMakeCache.txt")"
  [[ -n "${version}" ]] || die "no project version in ${build}/CMakeCache.txt: configure first"
  stage "${build}" "$2" "${build}/package/Rinkado-${version}-win64"
  pack "${build}/package/Rinkado-${version}-win64" "${version}" "${build}"
fi
