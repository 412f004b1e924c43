#!/usr/bin/env bash
# Builds the libraries of the Windows game (SDL2, zlib, libpng, FreeType, libepoxy) from Debian's
# source packages with Debian's mingw-w64, as shared Release DLLs in one prefix kept in the user's
# cache, and prints that prefix's path as the last line on stdout (all else goes to stderr):
#
#   PREFIX="$(scripts/windows-deps.sh)"
#
# A prefix is named after what made it (the source versions, the compilers, this script and the
# files it uses), and is used only when whole: it is built in a folder of its own, renamed into
# place when done, and its stamp, the list of its files, must still match. Anything else is
# rebuilt. The packages it needs: scripts/install-deps.sh windows.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SCRIPT="${ROOT}/scripts/windows-deps.sh"
TOOLCHAIN="${ROOT}/cmake/mingw-w64-x86_64.cmake"
ZLIB_RC="${ROOT}/cmake/windows/zlib1.rc"

TRIPLE=x86_64-w64-mingw32
CC="${TRIPLE}-gcc-posix"
CXX="${TRIPLE}-g++-posix"
# Debian 12's source packages. A version gone from the archive gives way to the newest the suite
# still offers (said on stderr); a source whose Debian changes are gone is built from its upstream
# tarball alone.
SUITE=bookworm
SOURCES=(
  "libsdl2 2.26.5+dfsg-1"
  "zlib 1:1.2.13.dfsg-1"
  "libpng1.6 1.6.39-2+deb12u5"
  "freetype 2.12.1+dfsg-5+deb12u4"
  "libepoxy 1.5.10-1"
)
# The Debian packages whose versions change what the compilers make.
TOOL_PACKAGES=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
               mingw-w64-x86-64-dev)

STAMP=rinkado-windows-deps.stamp
MANIFEST=rinkado-windows-deps.files
JOBS="${JOBS:-$(nproc)}"

log() { echo "windows-deps: $*" >&2; }
die() {
  log "$*"
  exit 1
}

# --- The prefix's name --------------------------------------------------------------------------
key_inputs() {
  printf '%s\n' "${SOURCES[@]}"
  sha256sum "${SCRIPT}" "${TOOLCHAIN}" "${ZLIB_RC}" | cut -d' ' -f1
  dpkg-query -W -f='${Package} ${Version}\n' "${TOOL_PACKAGES[@]}" 2>/dev/null || true
  "${CC}" -v 2>&1 | tail -n 1
  "${CXX}" -v 2>&1 | tail -n 1
}

# Every file of the prefix with its size, the stamp's own two files aside.
manifest_of() {
  (cd "$1" && find . -mindepth 1 \( -type f -o -type l \) ! -name "${STAMP}" ! -name "${MANIFEST}" \
    -printf '%P %s\n' | LC_ALL=C sort)
}
prefix_complete() {
  [[ -f "$1/${STAMP}" && -f "$1/${MANIFEST}" ]] &&
    grep -qx "key ${KEY}" "$1/${STAMP}" &&
    cmp -s <(manifest_of "$1") "$1/${MANIFEST}"
}

# --- Sources, through an apt state of our own ---------------------------------------------------
# The machine's apt lists, caches and hooks stay untouched: only its sources are read, to make
# deb-src entries (deb822) for the suite, its updates and its security suite, from its deb entries
# in either format.
write_deb_src() {
  local list="" parts=""
  eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d)"
  local one_line=() deb822=()
  [[ -f "${list}" ]] && one_line+=("${list}")
  for file in "${parts}"*.list; do [[ -f "${file}" ]] && one_line+=("${file}"); done
  for file in "${parts}"*.sources; do [[ -f "${file}" ]] && deb822+=("${file}"); done
  {
    if ((${#one_line[@]})); then
      awk -v suite="${SUITE}" '
        $1 == "deb" {
          signedBy = ""; trusted = ""; i = 2
          if ($2 ~ /^\[/) {
            options = ""
            for (; i <= NF; i++) { options = options " " $i; if ($i ~ /\]$/) { i++; break } }
            gsub(/[][]/, " ", options)
            n = split(options, words, " ")
            for (w = 1; w <= n; w++) {
              if (words[w] ~ /^signed-by=/) signedBy = substr(words[w], 11)
              if (words[w] ~ /^trusted=/) trusted = substr(words[w], 9)
            }
          }
          if ($(i + 1) != suite && $(i + 1) != suite "-updates" && $(i + 1) != suite "-security")
            next
          components = ""
          for (c = i + 2; c <= NF && $c !~ /^#/; c++) components = components " " $c
          print "Types: deb-src"; print "URIs: " $i; print "Suites: " $(i + 1)
          print "Components:" components
          if (signedBy != "") print "Signed-By: " signedBy
          if (trusted != "") print "Trusted: " trusted
          print ""
        }' "${one_line[@]}"
    fi
    if ((${#deb822[@]})); then
      awk -v suite="${SUITE}" '
        function flush() {
          if (deb && enabled && suites != "") {
            print "Types: deb-src"; print "Suites:" suites; printf "%s", rest; print ""
          }
          deb = 0; enabled = 1; suites = ""; rest = ""; skipping = 0
        }
        BEGIN { enabled = 1 }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        /^[ \t]/ { if (!skipping) rest = rest $0 "\n"; next }
        {
          field = tolower($1); skipping = 0
          if (field == "types:") {
            for (w = 2; w <= NF; w++) if ($w == "deb") deb = 1
            skipping = 1
          } else if (field == "suites:") {
            for (w = 2; w <= NF; w++)
              if ($w == suite || $w == suite "-updates" || $w == suite "-security")
                suites = suites " " $w
            skipping = 1
          } else if (field == "enabled:") {
            enabled = tolower($2) != "no"; skipping = 1
          } else {
            rest = rest $0 "\n"
          }
        }
        END { flush() }' "${deb822[@]}"
    fi
  } >"${APT_DIR}/deb-src.sources.new"
  grep -q '^Types: deb-src' "${APT_DIR}/deb-src.sources.new" ||
    die "the machine's apt sources name no ${SUITE} archive to take source packages from."
  mv "${APT_DIR}/deb-src.sources.new" "${APT_DIR}/deb-src.sources"
}

# The versions of a source package the suite offers, newest first.
offered_versions() {
  local versions=() sorted=() version best
  mapfile -t versions < <(apt-cache "${APT_OPTIONS[@]}" showsrc --only-source "$1" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -u)
  while ((${#versions[@]})); do
    best="${versions[0]}"
    for version in "${versions[@]}"; do
      if dpkg --compare-versions "${version}" gt "${best}"; then best="${version}"; fi
    done
    sorted+=("${best}")
    for version in "${!versions[@]}"; do
      [[ "${versions[version]}" == "${best}" ]] && unset 'versions[version]'
    done
    versions=("${versions[@]}")
  done
  ((${#sorted[@]} == 0)) || printf '%s\n' "${sorted[@]}"
}

# Unpacks the upstream tarball of a downloaded .dsc alone, once its checksum is the .dsc's.
unpack_upstream_alone() {
  local dsc="$1" destination="$2" sum name
  while read -r sum _ name; do
    [[ "${name}" == *.orig.tar.* && "${name}" != *.asc && "${name}" != *.orig-* ]] || continue
    [[ -f "${FILES_DIR}/${name}" ]] || return 1
    echo "${sum}  ${FILES_DIR}/${name}" | sha256sum -c --quiet - || return 1
    mkdir -p "${destination}"
    tar -xf "${FILES_DIR}/${name}" -C "${destination}" --strip-components=1 || return 1
    return 0
  done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "${dsc}")
  return 1
}

# Fetches and unpacks one source package into $WORK/src/<package>; adds a line to RESOLVED.
RESOLVED=()
fetch_source() {
  local package="$1" pinned="$2" log="${LOGS}/sources.log" candidates=() version dsc
  local destination="${WORK}/src/${package}"
  local offered=()
  mapfile -t offered < <(offered_versions "${package}")
  if [[ " ${offered[*]} " == *" ${pinned} "* ]]; then
    candidates=("${pinned}")
  else
    log "${package} ${pinned} is not in the archive's lists"
  fi
  for version in "${offered[@]}"; do
    [[ "${version}" == "${pinned}" ]] || candidates+=("${version}")
  done
  for version in "${candidates[@]}"; do
    (cd "${FILES_DIR}" &&
      apt-get "${APT_OPTIONS[@]}" source --download-only "${package}=${version}") >>"${log}" 2>&1 ||
      true
    dsc="${FILES_DIR}/${package}_${version#*:}.dsc"
    rm -rf "${destination}"
    if [[ -f "${dsc}" ]] && dpkg-source -x "${dsc}" "${destination}" >>"${log}" 2>&1; then
      RESOLVED+=("${package} ${version}")
    elif [[ -f "${dsc}" ]] && rm -rf "${destination}" &&
      unpack_upstream_alone "${dsc}" "${destination}" >>"${log}" 2>&1; then
      log "${package} ${version}: its Debian changes are gone from the archive; using the upstream source alone"
      RESOLVED+=("${package} ${version} (upstream source alone)")
    else
      log "${package} ${version} is listed, but its files are gone from the archive"
      continue
    fi
    if [[ "${version}" != "${pinned}" ]]; then
      log "${package}: using ${version}, the newest the archive still serves, in place of ${pinned}"
    fi
    return 0
  done
  die "no version of the source package ${package} could be fetched from the ${SUITE} archive (${log} says why)."
}

fetch_sources() {
  local started="${SECONDS}" entry sources_lock
  # The apt state and the downloads are shared by the builds of every prefix.
  exec {sources_lock}>"${SOURCES_DIR}/lock"
  flock "${sources_lock}"
  write_deb_src
  if ! apt-get "${APT_OPTIONS[@]}" update >"${LOGS}/apt-update.log" 2>&1; then
    if compgen -G "${APT_DIR}/lists/*Sources*" >/dev/null; then
      log "the source lists could not be refreshed; using the ones from before"
    else
      cat "${LOGS}/apt-update.log" >&2
      die "the source lists of the ${SUITE} archive could not be fetched."
    fi
  fi
  local package version
  for entry in "${SOURCES[@]}"; do
    read -r package version <<<"${entry}"
    fetch_source "${package}" "${version}"
  done
  exec {sources_lock}>&-
  local list
  list="$(printf '%s, ' "${RESOLVED[@]}")"
  log "sources fetched and unpacked in $((SECONDS - started)) s: ${list%, }"
}

# --- Building -----------------------------------------------------------------------------------
# Installs a library's licence files (paths in its source) under share/licenses/<name>/.
install_licences() {
  local name="$1" source="$2" file
  shift 2
  for file in "$@"; do
    install -D -m 644 "${source}/${file}" "${STAGE}/share/licenses/${name}/$(basename "${file}")"
  done
}

cmake_library() {
  local name="$1" source="$2"
  shift 2
  cmake -S "${source}" -B "${WORK}/build/${name}" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="${TOOLCHAIN}" -DRINKADO_WINDOWS_PREFIX="${STAGE}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="${STAGE}" -DBUILD_SHARED_LIBS=ON \
    -DCMAKE_C_FLAGS="${PATH_MAP}" -DCMAKE_CXX_FLAGS="${PATH_MAP}" "$@"
  cmake --build "${WORK}/build/${name}" -j "${JOBS}"
  cmake --install "${WORK}/build/${name}" --strip
}

build_zlib() {
  local source="${WORK}/src/zlib"
  # The DLL and its import library under the names everyone links (zlib1.dll, -lz), not
  # CMake's libzlib1.dll and libzlib.dll.a, which zlib.pc's -lz would miss.
  local naming='set_target_properties(zlib PROPERTIES SUFFIX "1.dll")'
  local renamed='set_target_properties(zlib PROPERTIES PREFIX "" SUFFIX "1.dll" ARCHIVE_OUTPUT_NAME z)'
  if ! grep -qF "${naming}" "${source}/CMakeLists.txt"; then
    echo "zlib's CMakeLists.txt no longer names its DLL with: ${naming}"
    return 1
  fi
  sed -i "s/${naming}/${renamed}/" "${source}/CMakeLists.txt"
  mkdir -p "${source}/win32"
  cp "${ZLIB_RC}" "${source}/win32/zlib1.rc"
  # zlib.pc goes under share/ by default, where pkg-config (PKG_CONFIG_LIBDIR) does not look.
  cmake_library zlib "${source}" -DINSTALL_PKGCONFIG_DIR="${STAGE}/lib/pkgconfig"
  rm -f "${STAGE}/lib/libzlibstatic.a"
  install_licences zlib "${source}" LICENSE
}

build_libpng() {
  cmake_library libpng "${WORK}/src/libpng1.6" \
    -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
  install_licences libpng "${WORK}/src/libpng1.6" LICENSE
}

build_freetype() {
  cmake_library freetype "${WORK}/src/freetype" \
    -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  # FreeType is offered under either licence.
  install_licences freetype "${WORK}/src/freetype" LICENSE.TXT docs/FTL.TXT docs/GPLv2.TXT
}

build_sdl2() {
  # SDL's build installs its own licence (share/licenses/SDL2).
  cmake_library sdl2 "${WORK}/src/libsdl2" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
}

build_libepoxy() {
  local cross="${WORK}/build/mingw-w64.meson"
  cat >"${cross}" <<EOF
[binaries]
c = '${CC}'
cpp = '${CXX}'
ar = '${TRIPLE}-ar'
strip = '${TRIPLE}-strip'
windres = '${TRIPLE}-windres'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  # Windows has WGL only: no EGL, GLX or X11.
  meson setup "${WORK}/build/libepoxy" "${WORK}/src/libepoxy" --cross-file "${cross}" \
    --prefix "${STAGE}" --libdir lib --buildtype release -Ddefault_library=shared \
    -Degl=no -Dglx=no -Dx11=false -Dtests=false -Ddocs=false -Dc_args="${PATH_MAP}"
  meson compile -C "${WORK}/build/libepoxy" -j "${JOBS}"
  meson install -C "${WORK}/build/libepoxy" --strip
  install_licences libepoxy "${WORK}/src/libepoxy" COPYING
}

# Runs build_<name> with its output in its own log; on failure shows the log's end.
build() {
  local name="$1" started="${SECONDS}" status
  set +e
  (
    set -e
    "build_${name}"
  ) >"${LOGS}/${name}.log" 2>&1
  status=$?
  set -e
  if ((status != 0)); then
    log "building ${name} failed; the end of its log:"
    tail -n 25 "${LOGS}/${name}.log" >&2
    return 1
  fi
  log "${name} built in $((SECONDS - started)) s"
}

# zlib, libpng and FreeType depend on one another; SDL2 and libepoxy on nothing. libepoxy spends
# most of its time on one generated file, so the three chains run side by side, each in a process
# group of its own (job control), which a failure or an interrupt ends whole.
build_chain_text() {
  # Not `&&`: a function called in a condition runs with errexit off.
  build zlib
  build libpng
  build freetype
}
build_all() {
  local finished index
  set -m
  build sdl2 &
  BUILD_GROUPS+=($!)
  build libepoxy &
  BUILD_GROUPS+=($!)
  build_chain_text &
  BUILD_GROUPS+=($!)
  set +m
  while ((${#BUILD_GROUPS[@]})); do
    wait -n -p finished "${BUILD_GROUPS[@]}" || die "the libraries could not be built."
    for index in "${!BUILD_GROUPS[@]}"; do
      [[ "${BUILD_GROUPS[index]}" != "${finished}" ]] || unset 'BUILD_GROUPS[index]'
    done
  done
}

# --- Putting the prefix in place ----------------------------------------------------------------
# The libraries were installed into the stage: their .pc, CMake and sdl2-config files name the
# stage, which is renamed to the prefix.
relocate() {
  local from="${STAGE}" to="${PREFIX}" files=()
  mapfile -t files < <(grep -rlIF -- "${from}" "${STAGE}" || true)
  ((${#files[@]} == 0)) && return 0
  from="$(printf '%s' "${from}" | sed 's/[][\.*^$|]/\\&/g')"
  to="$(printf '%s' "${to}" | sed 's/[\&|]/\\&/g')"
  sed -i "s|${from}|${to}|g" "${files[@]}"
  if grep -rlF -- "${STAGE}" "${STAGE}" >&2; then
    die "the files above still name the build's temporary folder."
  fi
}

on_exit() {
  local group
  # Whoever reads stderr may be gone (a closed pipe): clean up first, then say so if possible.
  trap '' PIPE
  # The build chains still running (a failed one, or an interrupt).
  for group in "${BUILD_GROUPS[@]}"; do
    kill -TERM -- "-${group}" 2>/dev/null || true
  done
  if ((${#BUILD_GROUPS[@]})); then
    wait 2>/dev/null || true
  fi
  if ((succeeded)); then
    rm -rf "${WORK}"
    return
  fi
  rm -rf "${STAGE}" "${FAILED_LOGS}"
  if [[ -d "${LOGS}" ]]; then
    mv "${LOGS}" "${FAILED_LOGS}"
  fi
  rm -rf "${WORK}"
  if [[ -d "${FAILED_LOGS}" ]]; then
    log "stopped unfinished; the build logs are in ${FAILED_LOGS}" || true
  fi
}

# --- Main -------------------------------------------------------------------------------------
# All in one function, so that bash has read the whole file before it runs any of it.
main() {
  if (($# > 0)); then
    echo "usage: $0   (builds the Windows libraries if needed and prints their prefix)" >&2
    exit 2
  fi
  for tool in "${CC}" "${CXX}" "${TRIPLE}-windres" cmake ninja meson pkg-config dpkg-source \
    apt-get flock sha256sum; do
    command -v "${tool}" >/dev/null 2>&1 ||
      die "${tool} is missing: install the Windows build's packages with scripts/install-deps.sh windows."
  done

  KEY="$(key_inputs | sha256sum | cut -c1-16)"
  CACHE="${XDG_CACHE_HOME:-${HOME}/.cache}/rinkado"
  PREFIX="${CACHE}/windows-${KEY}"

  if prefix_complete "${PREFIX}"; then
    echo "${PREFIX}"
    exit 0
  fi

  # One build per prefix at a time; whoever waited finds it done.
  mkdir -p "${CACHE}"
  exec {lock}>"${PREFIX}.lock"
  if ! flock -n "${lock}"; then
    log "waiting for another build of ${PREFIX}"
    flock "${lock}"
    if prefix_complete "${PREFIX}"; then
      echo "${PREFIX}"
      exit 0
    fi
  fi

  # The stage becomes the prefix; the work folder holds sources, build trees and logs. Both sit
  # beside the prefix, so that whatever a killed run left is found and removed by the next.
  STAGE="${PREFIX}.partial"
  WORK="${PREFIX}.work"
  LOGS="${WORK}/logs"
  FAILED_LOGS="${PREFIX}.failed-logs"
  BUILD_GROUPS=()
  succeeded=0
  trap on_exit EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if [[ -e "${PREFIX}" ]]; then
    log "${PREFIX} is incomplete or was changed: building it again"
  elif [[ -e "${STAGE}" || -e "${WORK}" ]]; then
    log "removing what an unfinished build of ${PREFIX} left"
  fi
  rm -rf "${PREFIX}" "${STAGE}" "${WORK}" "${FAILED_LOGS}"
  mkdir -p "${LOGS}" "${WORK}/src" "${WORK}/build"
  # The libraries are built with their own flags, not those meant for the Linux game.
  unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS PKG_CONFIG_PATH PKG_CONFIG_LIBDIR PKG_CONFIG_SYSROOT_DIR

  # The apt state of our own (see write_deb_src) and the downloaded sources, kept for the next build.
  SOURCES_DIR="${CACHE}/windows-sources"
  APT_DIR="${SOURCES_DIR}/apt"
  FILES_DIR="${SOURCES_DIR}/files"
  mkdir -p "${APT_DIR}/lists/partial" "${APT_DIR}/cache/archives/partial" "${FILES_DIR}"
  # Update hooks (PackageKit, AppStream) would act on the machine's state.
  printf '#clear APT::Update::%s;\n' Pre-Invoke Post-Invoke Post-Invoke-Success >"${APT_DIR}/apt.conf"
  APT_OPTIONS=(
    -c "${APT_DIR}/apt.conf"
    -o "Dir::Etc::SourceList=${APT_DIR}/deb-src.sources"
    -o "Dir::Etc::SourceParts=-"
    -o "Dir::State::Lists=${APT_DIR}/lists"
    -o "Dir::Cache=${APT_DIR}/cache"
    -o "APT::Sandbox::User=$(id -un)"
  )

  # Source paths in the DLLs (SDL's assertions name their files) relative to the work folder.
  PATH_MAP="-ffile-prefix-map=${WORK}/="

  local started="${SECONDS}"
  log "building the Windows libraries into ${PREFIX} (${JOBS} jobs)"
  fetch_sources
  mkdir -p "${STAGE}/lib/pkgconfig"
  build_all
  relocate
  manifest_of "${STAGE}" >"${STAGE}/${MANIFEST}"
  {
    echo "key ${KEY}"
    printf 'source %s\n' "${RESOLVED[@]}"
    key_inputs | sed -n '/mingw/s/^/tool /p'
  } >"${STAGE}/${STAMP}.new"
  mv "${STAGE}/${STAMP}.new" "${STAGE}/${STAMP}"
  mv -T "${STAGE}" "${PREFIX}"
  succeeded=1
  log "done in $((SECONDS - started)) s: $(du -sh "${PREFIX}" | cut -f1) in ${PREFIX}"
  echo "${PREFIX}"
}

main "$@"
