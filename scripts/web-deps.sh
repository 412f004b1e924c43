#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, zlib, libpng, FreeType and GLU's
# tessellator) from Debian's source packages with Emscripten, as static libraries in a sysroot
# cached under the user's cache folder, and prints that sysroot's path as its last line. A cached
# sysroot is used only when it was finished for the same versions, compiler, script and seed;
# anything else is rebuilt beside it and put in its place whole.
#
#   scripts/web-deps.sh               the sysroot, built if need be (scripts/install-deps.sh web
#                                     installs what it needs)
#   scripts/web-deps.sh --write-seed  runs SDL's configure with no seed and writes its results to
#                                     scripts/web/sdl2-config.cache (about 5 minutes)
#
# A build points at the sysroot with `cmake -DCMAKE_TOOLCHAIN_FILE=<sysroot>/toolchain.cmake`:
# Emscripten's toolchain with CMAKE_FIND_ROOT_PATH and PKG_CONFIG_LIBDIR set to the sysroot first
# (Emscripten's own SDL2 package names a port its frozen cache does not hold). pkg-config finds
# sdl2, freetype2, libpng, zlib and glu there.
set -euo pipefail

# --- What is built ----------------------------------------------------------------------------
# Debian source package and version. A version the archive no longer offers gives way to the
# newest the suite offers, and the log says so.
PINNED_SOURCES=(
  "libsdl2 2.26.5+dfsg-1"
  "zlib 1:1.2.13.dfsg-1"
  "libpng1.6 1.6.39-2+deb12u5"
  "freetype 2.12.1+dfsg-5+deb12u4"
  "libglu 9.0.2-1.1"
)
# GLU is built for its tessellator only: plain C with no GL calls (priorityq.c includes the heap).
TESSELLATOR_SOURCES=(dict geom memalloc mesh normal priorityq render sweep tess tessmono)
# The optimisation every library is built with.
OPTIMISE=-O2

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
script_file="${script_dir}/$(basename "${BASH_SOURCE[0]}")"
seed_file="${script_dir}/web/sdl2-config.cache"
cache_root="${XDG_CACHE_HOME:-${HOME}/.cache}/rinkado"
apt_dir="${cache_root}/web-apt"
sources_dir="${cache_root}/web-sources"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

write_seed=0
case "${1:-}" in
  "") ;;
  --write-seed) write_seed=1 ;;
  *)
    echo "usage: $0 [--write-seed]" >&2
    exit 2
    ;;
esac

log_file=/dev/null
say() {
  echo "web-deps: $*" >&2
  echo "web-deps: $*" >>"${log_file}"
}
die() {
  say "$*"
  exit 1
}

for tool in emcc emconfigure emcmake emmake emar cmake make awk sha256sum flock apt-get apt-cache dpkg-source node; do
  command -v "${tool}" >/dev/null 2>&1 ||
    die "${tool} is missing: scripts/install-deps.sh web installs what this script needs."
done
# Debian's Emscripten finds its JavaScript optimiser's parser (acorn) only through NODE_PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:${NODE_PATH}}"
# The libraries get the flags below only: a native build's flags (hardening from dpkg-buildflags,
# say) break a wasm link.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS

# --- The cache key ------------------------------------------------------------------------------
# Everything that changes what is built: the versions asked for, the compiler, this script and the
# seed of SDL's configure. The stamp holds the same text, written last.
emcc_version="$(emcc --version 2>/dev/null | head -n 1)"
# The Debian packages behind emcc, whose updates its version line does not show.
toolchain_packages="$(dpkg-query -W -f='${Package} ${Version}, ' emscripten clang-14 lld-14 llvm-14 binaryen 2>/dev/null || true)"
seed_hash=none
if [[ -f "${seed_file}" ]]; then
  seed_hash="$(sha256sum <"${seed_file}" | cut -d' ' -f1)"
fi
stamp_text="$(
  printf 'source %s\n' "${PINNED_SOURCES[@]}"
  printf 'emcc %s\n' "${emcc_version}"
  printf 'toolchain %s\n' "${toolchain_packages}"
  printf 'cmake %s\n' "$(cmake --version | head -n 1)"
  printf 'script %s\n' "$(sha256sum <"${script_file}" | cut -d' ' -f1)"
  printf 'seed %s\n' "${seed_hash}"
)"
key="$(sha256sum <<<"${stamp_text}" | cut -c1-16)"
sysroot="${cache_root}/web-${key}"
stamp="${sysroot}/.stamp"

cached() { [[ -f "${stamp}" ]] && [[ "$(cat "${stamp}")" == "${stamp_text}" ]]; }

if ((!write_seed)) && cached; then
  echo "${sysroot}"
  exit 0
fi

mkdir -p "${cache_root}"
# One build at a time per cache: a second caller waits, then finds the first one's sysroot.
exec 9>"${cache_root}/web.lock"
if ! flock -n 9; then
  echo "web-deps: another build of the web libraries is running; waiting for it" >&2
  flock 9
fi
if ((!write_seed)) && cached; then
  echo "${sysroot}"
  exit 0
fi
# With the lock held, any work folder is a killed build's.
rm -rf "${cache_root}"/web-*.work.*

# Everything is built in a work folder beside the sysroot (same file system, so the finished
# sysroot moves into place in one rename); a failed or interrupted build leaves no sysroot.
work="$(mktemp -d "${cache_root}/web-${key}.work.XXXXXX")"
log_file="${work}/build.log"
stage="${work}/sysroot"
mkdir -p "${stage}"
say "building the web libraries in ${work} (log: build.log there; kept as ${sysroot}.log on failure)"
on_failure() {
  cp "${log_file}" "${sysroot}.log" 2>/dev/null || true
  echo "web-deps: failed; the end of the log (${sysroot}.log):" >&2
  tail -n 40 "${log_file}" >&2 || true
}
# SDL builds in a process group of its own (see below), ended with the script.
sdl_pid=""
stop_sdl() {
  if [[ -n "${sdl_pid}" ]]; then
    kill -- -"${sdl_pid}" 2>/dev/null || true
    wait "${sdl_pid}" 2>/dev/null || true
  fi
}
trap 'status=$?; stop_sdl; if ((status != 0)); then on_failure; fi; rm -rf "${work}"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a build step with its output in the log.
run() { "$@" >>"${log_file}" 2>&1; }

# --- The sources, through an apt state of our own -------------------------------------------------
# deb-src entries for this release's suites, made from the machine's own deb entries (one-line
# and deb822 files); the machine's apt set-up is read, never changed.
# shellcheck disable=SC2016
debsrc_awk='
function flush(   i, n, s, out, name) {
  if (nf == 0) return
  if (tolower(val["enabled"]) != "no" && (" " val["types"] " ") ~ / deb /) {
    n = split(val["suites"], s, /[ \t]+/)
    out = ""
    for (i = 1; i <= n; i++) if (s[i] != "" && index(" " keep " ", " " s[i] " ")) out = out " " s[i]
    if (out != "") {
      print "Types: deb-src"
      print "Suites:" out
      for (i = 1; i <= nf; i++) {
        name = tolower(order[i])
        if (name != "types" && name != "suites" && name != "enabled" && name != "architectures")
          print order[i] ":" raw[order[i]]
      }
      print ""
    }
  }
  nf = 0; split("", val); split("", raw); split("", order)
}
FNR == 1 { flush() }
FILENAME ~ /\.sources$/ {
  if ($0 ~ /^#/) next
  if ($0 ~ /^[ \t]*$/) { flush(); next }
  if ($0 ~ /^[ \t]/) { raw[last] = raw[last] "\n" $0; next }
  last = substr($0, 1, index($0, ":") - 1)
  order[++nf] = last
  raw[last] = substr($0, index($0, ":") + 1)
  v = raw[last]; gsub(/^[ \t]+|[ \t]+$/, "", v); val[tolower(last)] = v
  next
}
{
  sub(/#.*/, "")
  if ($1 != "deb") next
  i = 2; opts = ""
  if ($2 ~ /^\[/) {
    while (i <= NF) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } i++ }
  }
  if (!index(" " keep " ", " " $(i + 1) " ")) next
  print "Types: deb-src"; print "URIs: " $i; print "Suites: " $(i + 1)
  comps = ""; for (j = i + 2; j <= NF; j++) comps = comps " " $j
  print "Components:" comps
  gsub(/^ \[|\]$/, "", opts)
  n = split(opts, o, /[ \t]+/)
  for (j = 1; j <= n; j++) if (o[j] ~ /^signed-by=/) print "Signed-By: " substr(o[j], 11)
  print ""
}
END { flush() }'

# shellcheck source=/dev/null
codename="$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")"
[[ -n "${codename}" ]] || die "cannot tell this system's release (no VERSION_CODENAME in /etc/os-release)."
etc_dir="" source_list="" source_parts=""
eval "$(apt-config shell etc_dir Dir::Etc/d source_list Dir::Etc::SourceList/f source_parts Dir::Etc::SourceParts/d)"
machine_sources=()
[[ -f "${source_list}" ]] && machine_sources+=("${source_list}")
for file in "${source_parts}"*.list "${source_parts}"*.sources; do
  [[ -f "${file}" ]] && machine_sources+=("${file}")
done
((${#machine_sources[@]})) || die "no apt sources found in ${etc_dir}."
mkdir -p "${apt_dir}/lists/partial" "${apt_dir}/cache/archives/partial" "${sources_dir}" "${work}/src"
awk -v keep="${codename} ${codename}-updates ${codename}-security" "${debsrc_awk}" \
  "${machine_sources[@]}" >"${apt_dir}/web.sources"
[[ -s "${apt_dir}/web.sources" ]] || die "none of the machine's apt sources is for ${codename}."
apt_options=(
  -o "Dir::Etc::SourceList=${apt_dir}/web.sources" -o Dir::Etc::SourceParts=-
  -o "Dir::State::Lists=${apt_dir}/lists" -o "Dir::Cache=${apt_dir}/cache"
)
# As root apt fetches as its own user, who cannot enter a private cache folder.
if [[ "$(id -u)" -eq 0 ]]; then
  apt_options+=(-o APT::Sandbox::User=root)
fi
say "reading the source lists of ${codename}"
if ! run apt-get "${apt_options[@]}" update; then
  say "warning: the source lists could not be updated; going on with those fetched before"
fi

# Fetches a source package into the download folder (kept across builds: apt reuses files whose
# checksums match) and unpacks it with Debian's changes into $2. Prints the version unpacked.
unpack_source() {
  local package="$1" pinned="$2" destination="$3"
  local -a offered=() versions=() order=()
  mapfile -t offered < <(apt-cache "${apt_options[@]}" showsrc "${package}" 2>/dev/null |
    awk -v p="${package}" '/^Package:/ { ok = ($2 == p) } ok && /^Version:/ { print $2 }' | sort -u)
  ((${#offered[@]})) || die "the archive offers no source package ${package}."
  # Newest first, the pinned version before all where it is offered.
  mapfile -t versions < <(sort_versions "${offered[@]}")
  if printf '%s\n' "${versions[@]}" | grep -qxF -- "${pinned}"; then
    order=("${pinned}")
  else
    say "${package} ${pinned} is gone from the archive; taking the newest it offers, ${versions[0]}"
  fi
  for version in "${versions[@]}"; do
    [[ "${version}" == "${pinned}" ]] || order+=("${version}")
  done
  local dsc
  for version in "${order[@]}"; do
    dsc="${sources_dir}/${package}_${version#*:}.dsc"
    if (cd "${sources_dir}" && run apt-get "${apt_options[@]}" source --download-only "${package}=${version}"); then
      run dpkg-source --no-copy -x "${dsc}" "${destination}" || die "${package} ${version} does not unpack."
      [[ "${version}" == "${pinned}" ]] || say "${package}: using ${version} in place of ${pinned}"
      echo "${version}"
      return 0
    fi
    # The archive sometimes lacks a package's Debian part alone: its upstream tarball, checked
    # against the description's checksums, is then built as it is.
    if [[ -f "${dsc}" ]] && unpack_upstream "${dsc}" "${destination}"; then
      say "${package} ${version}: its Debian changes could not be fetched; built from the upstream tarball alone"
      [[ "${version}" == "${pinned}" ]] || say "${package}: using ${version} in place of ${pinned}"
      echo "${version}"
      return 0
    fi
    say "${package} ${version} could not be fetched; trying an older version"
  done
  die "no version of ${package} could be fetched."
}

# Sorts Debian versions newest first.
sort_versions() {
  local -a sorted=()
  local v i
  for v in "$@"; do
    i=${#sorted[@]}
    sorted+=("${v}")
    while ((i > 0)) && dpkg --compare-versions "${sorted[i - 1]}" lt "${sorted[i]}"; do
      local t="${sorted[i - 1]}"
      sorted[i - 1]="${sorted[i]}"
      sorted[i]="${t}"
      ((i -= 1))
    done
  done
  printf '%s\n' "${sorted[@]}"
}

unpack_upstream() {
  local dsc="$1" destination="$2" tarball=""
  local sum name
  while read -r sum _ name; do
    [[ "${name}" =~ \.orig\.tar\.[a-z0-9]+$ ]] || continue
    [[ -f "${sources_dir}/${name}" ]] || return 1
    [[ "$(sha256sum <"${sources_dir}/${name}" | cut -d' ' -f1)" == "${sum}" ]] || return 1
    tarball="${sources_dir}/${name}"
  done < <(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print }' "${dsc}")
  [[ -n "${tarball}" ]] || return 1
  mkdir -p "${destination}"
  tar -xf "${tarball}" -C "${destination}" --strip-components=1
}

declare -A version_of source_of
for entry in "${PINNED_SOURCES[@]}"; do
  read -r package pinned <<<"${entry}"
  ((!write_seed)) || [[ "${package}" == libsdl2 ]] || continue
  source_of[${package}]="${work}/src/${package}"
  say "fetching ${package}"
  version_of[${package}]="$(unpack_source "${package}" "${pinned}" "${source_of[${package}]}")"
done

# --- SDL's configure and its seed ---------------------------------------------------------------
# SDL's configure runs ~300 checks, each a compile or link by emcc, one at a time: about 5 minutes.
# Its results for this compiler are committed as the seed, which makes it a matter of seconds.
sdl_configure_options=(
  --host=wasm32-unknown-emscripten --prefix="${stage}" --disable-shared --enable-static
  # No threads (a page has none without -pthread), no assembly, no CPU probing.
  --disable-pthreads --disable-assembly --disable-cpuinfo
)
seed_header="# emcc: ${emcc_version}
# SDL: ${version_of[libsdl2]}"

configure_sdl() {
  local build="$1" seeded="$2"
  mkdir -p "${build}"
  : >"${build}/config.cache"
  if ((seeded)); then
    grep -v '^#' "${seed_file}" >"${build}/config.cache"
  fi
  local start=${SECONDS}
  (cd "${build}" && CFLAGS="${OPTIMISE}" run emconfigure "${source_of[libsdl2]}/configure" \
    "${sdl_configure_options[@]}" --cache-file=config.cache) || return 1
  say "SDL's configure took $((SECONDS - start)) s"
}

if ((write_seed)); then
  say "configuring SDL with no seed (about 5 minutes)"
  configure_sdl "${work}/build/sdl" 0 || die "SDL's configure failed."
  mkdir -p "$(dirname "${seed_file}")"
  # Results only: the precious variables and the paths of the tools found are the machine's, and
  # are looked up again on each run.
  {
    echo "${seed_header}"
    echo "# The check results of SDL's configure for the browser build, written by" \
      "scripts/web-deps.sh --write-seed."
    grep -vE '^(ac_cv_build=|ac_cv_env_|ac_cv_path_|ac_cv_prog_|lt_cv_path_|lt_cv_sys_lib_)' "${work}/build/sdl/config.cache"
  } >"${seed_file}"
  say "wrote ${seed_file}"
  exit 0
fi

sdl_seeded=0
if [[ ! -f "${seed_file}" ]]; then
  say "no seed for SDL's configure (${seed_file}); it runs every check (about 5 minutes)"
elif [[ "$(head -n 2 "${seed_file}")" != "${seed_header}" ]]; then
  say "the seed of SDL's configure is for another compiler or SDL; it runs every check (about 5 minutes)"
else
  sdl_seeded=1
fi

# --- The libraries ----------------------------------------------------------------------------
# CMake finds what is already in the sysroot before Emscripten's own; the emulator line replaces
# emcmake's, whose thread flag newer Node refuses (3.1.6's output also needs Node's fetch off).
cmake_options=(
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=${OPTIMISE} -DNDEBUG"
  -DCMAKE_INSTALL_PREFIX="${stage}" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_FIND_ROOT_PATH="${stage}"
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch"
  -DBUILD_SHARED_LIBS=OFF
)
cmake_build() {
  local name="$1" source="$2"
  shift 2
  run emcmake cmake -S "${source}" -B "${work}/build/${name}" "${cmake_options[@]}" "$@" &&
    run cmake --build "${work}/build/${name}" -j"${jobs}" &&
    run cmake --install "${work}/build/${name}"
}

build_zlib() {
  # zlib's own configure (its CMake wants the Windows resource Debian's tarball drops).
  (cd "${source_of[zlib]}" && CFLAGS="${OPTIMISE}" run emconfigure ./configure --static --prefix="${stage}" &&
    run emmake make -j"${jobs}" libz.a && run emmake make install)
}

build_libpng() {
  cmake_build libpng "${source_of[libpng1.6]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
}

build_freetype() {
  # The sysroot's zlib, never FreeType's own copy (its symbols would clash with zlib's at link);
  # none of the other optional libraries.
  cmake_build freetype "${source_of[freetype]}" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_tessellator() {
  local source="${source_of[libglu]}" objects="${work}/build/tess" name
  local -a pids=()
  mkdir -p "${objects}" "${stage}/include/GL" "${stage}/lib/pkgconfig"
  for name in "${TESSELLATOR_SOURCES[@]}"; do
    run emcc "${OPTIMISE}" -DNDEBUG -I"${source}/include" -I"${source}/src/include" \
      -c "${source}/src/libtess/${name}.c" -o "${objects}/${name}.o" &
    pids+=($!)
  done
  for name in "${pids[@]}"; do wait "${name}" || return 1; done
  # Not libGLU.a: emcc takes -lGLU for a GLU of its own (empty) and never looks for the file.
  run emar rcs "${stage}/lib/libGLUtess.a" "${objects}"/*.o &&
    cp "${source}/include/GL/glu.h" "${stage}/include/GL/glu.h" &&
    cat >"${stage}/lib/pkgconfig/glu.pc" <<PC
prefix=${stage}
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: glu
Description: GLU's polygon tessellator (the rest of GLU is left out)
Version: ${version_of[libglu]%%-*}
Libs: -L\${libdir} -lGLUtess
Cflags: -I\${includedir}
PC
}

build_sdl() {
  configure_sdl "${work}/build/sdl" "${sdl_seeded}" &&
    (cd "${work}/build/sdl" && run emmake make -j"${jobs}" && run emmake make install)
}

# SDL's configure is one long single-threaded run: the other libraries build beside it, with a
# log of their own, SDL in a process group of its own that a failure or an interrupt ends whole.
say "building SDL2 ${version_of[libsdl2]}$( ((sdl_seeded)) && echo ' (seeded configure)')"
start=${SECONDS}
set -m
(log_file="${work}/sdl.log" build_sdl) &
sdl_pid=$!
set +m
say "building zlib ${version_of[zlib]}"
build_zlib || die "zlib failed to build."
say "building libpng ${version_of[libpng1.6]}"
build_libpng || die "libpng failed to build."
say "building FreeType ${version_of[freetype]}"
build_freetype || die "FreeType failed to build."
say "building GLU's tessellator ${version_of[libglu]}"
build_tessellator || die "the tessellator failed to build."
say "zlib, libpng, FreeType and the tessellator built in $((SECONDS - start)) s"
if ! wait "${sdl_pid}"; then
  sdl_pid=""
  cat "${work}/sdl.log" >>"${log_file}"
  die "SDL2 failed to build."
fi
sdl_pid=""
cat "${work}/sdl.log" >>"${log_file}"
say "SDL2 built in $((SECONDS - start)) s"

# --- Finishing the sysroot ----------------------------------------------------------------------
# FreeType must have linked against the sysroot's zlib, not compiled its own.
if emnm "${stage}/lib/libfreetype.a" 2>/dev/null | grep -qE ' [TD] (inflate|inflateInit2_|adler32)$'; then
  die "FreeType carries its own zlib."
fi
rm -rf "${stage}/share/man" "${stage}/share/doc"
# Every library here is static: what a .pc file calls private is what every link needs. Libtool's
# archives only name the work folder.
rm -f "${stage}"/lib/*.la
for pc in "${stage}"/lib/pkgconfig/*.pc; do
  [[ -L "${pc}" ]] && continue
  awk '
    function add(list, items,   n, part, i, out) {
      n = split(items, part, /,/)
      out = list
      for (i = 1; i <= n; i++) {
        gsub(/^[ \t]+|[ \t]+$/, "", part[i])
        if (part[i] != "") out = out (out == "" ? "" : ", ") part[i]
      }
      return out
    }
    /^Requires(\.private)?:/ { requires = add(requires, substr($0, index($0, ":") + 1)); next }
    /^Libs(\.private)?:/ { libs = libs " " substr($0, index($0, ":") + 1); next }
    { line[++n] = $0 }
    END {
      for (i = 1; i <= n; i++) print line[i]
      gsub(/[ \t]+/, " ", libs); gsub(/^ | $/, "", libs)
      if (requires != "") print "Requires: " requires
      print "Libs: " libs
    }' "${pc}" >"${pc}.new"
  mv "${pc}.new" "${pc}"
done
cat >"${stage}/toolchain.cmake" <<CMAKE
# Emscripten's toolchain with this sysroot's libraries found first (Emscripten's own SDL2 package
# names a port that Debian's frozen cache does not hold): cmake -DCMAKE_TOOLCHAIN_FILE=<this file>.
include("$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake")
list(PREPEND CMAKE_FIND_ROOT_PATH "${stage}")
set(ENV{PKG_CONFIG_LIBDIR} "${stage}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_CROSSCOMPILING_EMULATOR "$(command -v node);--no-experimental-fetch")
CMAKE
# The files name the sysroot where it will be, not the work folder.
grep -rlIF -- "${stage}" "${stage}" | while read -r file; do
  sed -i "s|${stage}|${sysroot}|g" "${file}"
done
for package in "${!version_of[@]}"; do
  echo "${package} ${version_of[${package}]}"
done | sort >"${stage}/versions.txt"
cp "${log_file}" "${stage}/build.log"
printf '%s\n' "${stamp_text}" >"${stage}/.stamp"

# A sysroot already there is stale or unfinished (a finished one of this key returned above).
if [[ -e "${sysroot}" ]]; then
  mv "${sysroot}" "${work}/stale"
fi
mv "${stage}" "${sysroot}"
rm -f "${sysroot}.log"
say "the web libraries are in ${sysroot} ($(du -sh "${sysroot}" | cut -f1))"
echo "${sysroot}"
