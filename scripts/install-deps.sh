#!/usr/bin/env bash
# Installs the Debian packages Rinkado needs; does nothing when all are there. This is the one
# list of system dependencies: add a package here, nowhere else.
#
#   scripts/install-deps.sh play     what building and playing need (`make run`)
#   scripts/install-deps.sh build    that and the libraries the tests, tools and benchmarks are
#                                    built with (`make build`, `make bench`)
#   scripts/install-deps.sh package  play's set and the tools the Debian package is made with
#                                    (`make package`)
#   scripts/install-deps.sh [test]   all of those and what running the tests needs (`make test`;
#                                    the default)
#   scripts/install-deps.sh windows  what cross-building for Windows and testing under Wine need
#                                    (scripts/windows-deps.sh)
#   scripts/install-deps.sh web      what building for the browser and testing in Chromium need
#                                    (scripts/web-deps.sh)
#   scripts/install-deps.sh --list SET   prints the packages of a set, one a line
set -euo pipefail

# --- Building and playing ---------------------------------------------------------------------
# Compilers, build tools and the libraries the game links.
BUILD_PACKAGES=(
  g++ cmake make pkg-config
  libsdl2-dev libx11-dev libwayland-dev libepoxy-dev libglm-dev libfreetype-dev libfontconfig-dev libpng-dev
  libglu1-mesa-dev
)
# What the game loads at run time without linking it: the font it asks fontconfig for, an OpenGL
# driver for its window (libGL's GLX dispatch and Mesa's drivers; a desktop has them), and a
# cursor theme, from which SDL draws the pointer's hand on Wayland.
RUN_PACKAGES=(fonts-dejavu-core libgl1 libglx-mesa0 libgl1-mesa-dri dmz-cursor-theme)
# On Wayland: EGL for the window's context, and the plugin with which SDL draws the window's title
# bar where the compositor draws none (weston, GNOME).
WAYLAND_PACKAGES=(libegl1 libegl-mesa0 libdecor-0-plugin-1-cairo)

# --- Testing ----------------------------------------------------------------------------------
# The test and benchmark frameworks.
TEST_LIBRARY_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev)
# Drawing tests: SDL's offscreen driver opens EGL (libglvnd's loader + Mesa's vendor library), which
# renders with llvmpipe from the DRI drivers; libepoxy then resolves GL entry points from libGL.
DRAW_TEST_PACKAGES=(libegl1 libegl-mesa0)
# End-to-end tests: the real window under Xvfb (GLX through Mesa), driven by xdotool, screenshots
# taken with ImageMagick, window queries with x11-utils; xvfb-run needs xauth; sox measures the
# sound written by SDL's disk audio driver. Fullscreen is granted by a window manager: openbox,
# for the one test that needs it.
E2E_TEST_PACKAGES=(xvfb xauth xdotool imagemagick x11-utils sox openbox)
# The Wayland tests: a real compositor (weston, nested in Xvfb through its X11 back end).
WAYLAND_TEST_PACKAGES=(weston)
# The second compiler's build: clang with LLVM's C++ library, and GoogleTest's sources to build
# against it (the packaged GoogleTest is built against GCC's library).
CLANG_PACKAGES=(clang libc++-dev libc++abi-dev googletest)
# The motion probe watches the game as a plain X client: window pixels through shared memory
# (Xext's MIT-SHM) and pointer input through XTEST.
PROBE_PACKAGES=(libxext-dev libxtst-dev)
# The layout check (scripts/check-format.sh): clang-format of the major version the code is laid
# out with.
FORMAT_PACKAGES=(clang-format-14)
# The Debian package: CPack's dependency scan (dpkg-shlibdeps, which reads `file`'s answer) and
# Debian's hardening flags (dpkg-buildflags), both from dpkg-dev.
PACKAGING_PACKAGES=(dpkg-dev file)
# Checks of the desktop files and the package: the validators of the menu entry, the AppStream file
# and the manual page; lintian; debootstrap, which makes the fresh minimal Debian the package is
# installed into and started on.
PACKAGE_TEST_PACKAGES=(desktop-file-utils appstream man-db lintian debootstrap)

# --- Windows ----------------------------------------------------------------------------------
# The Windows game, cross-built (scripts/windows-deps.sh, cmake/mingw-w64-x86_64.cmake): the
# x86-64 mingw-w64 compilers with POSIX threads and their binutils (not the mingw-w64 metapackage,
# which adds the i686 and win32-thread ones), CMake, Ninja and meson (libepoxy) for its libraries,
# dpkg-source to unpack their Debian sources; glm's headers, which it uses as they are;
# GoogleTest's sources for its unit tests; Wine to run it and its tests, on Xvfb (xdpyinfo sees it
# up), with the font the game ships; NSIS for its installer, zip for its zip.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build meson
                  pkg-config dpkg-dev libglm-dev googletest wine xvfb x11-utils fonts-dejavu-core
                  nsis zip unzip)

# --- The browser build -------------------------------------------------------------------------
# Emscripten (Debian's, with its own clang, lld and binaryen), which scripts/web-deps.sh uses to
# build the web libraries from Debian's source packages (dpkg-source unpacks them); the font the
# page carries; Chromium runs the page headless in the tests, and Node.js drives it (npm comes with
# the machine's Node.js; Debian's npm package conflicts with a Node.js that bundles it).
WEB_PACKAGES=(emscripten cmake make pkg-config dpkg-dev xz-utils fonts-dejavu-core chromium nodejs)

PLAY_PACKAGES=("${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${WAYLAND_PACKAGES[@]}")
BUILD_ALL_PACKAGES=("${PLAY_PACKAGES[@]}" "${TEST_LIBRARY_PACKAGES[@]}" "${PROBE_PACKAGES[@]}")
PACKAGE_PACKAGES=("${PLAY_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}")
TEST_PACKAGES=("${BUILD_ALL_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}" "${DRAW_TEST_PACKAGES[@]}"
               "${E2E_TEST_PACKAGES[@]}" "${WAYLAND_TEST_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"
               "${FORMAT_PACKAGES[@]}" "${PACKAGE_TEST_PACKAGES[@]}")

usage() {
  echo "usage: $0 [--list] [play|build|package|test|windows|web]" >&2
  exit 2
}
list=0
if [[ "${1:-}" == --list ]]; then
  list=1
  shift
fi
set_name="${1:-test}"
case "${set_name}" in
  play) PACKAGES=("${PLAY_PACKAGES[@]}") ;;
  build) PACKAGES=("${BUILD_ALL_PACKAGES[@]}") ;;
  package) PACKAGES=("${PACKAGE_PACKAGES[@]}") ;;
  test) PACKAGES=("${TEST_PACKAGES[@]}") ;;
  windows) PACKAGES=("${WINDOWS_PACKAGES[@]}") ;;
  web) PACKAGES=("${WEB_PACKAGES[@]}") ;;
  *) usage ;;
esac
(($# <= 1)) || usage
if ((list)); then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

if [[ "${RINKADO_SKIP_DEPS:-0}" == 1 ]]; then
  exit 0
fi
if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install-deps: not a Debian-based system; install the dependencies yourself (scripts/install-deps.sh --list ${set_name} names them as Debian does; docs/macos.md for macOS)." >&2
  exit 0
fi

# One dpkg-query for the whole list keeps the no-op case fast. A package unknown to dpkg prints
# nothing on stdout (and exits 1), so only "installed" lines count.
installed="$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)"
missing=()
for package in "${PACKAGES[@]}"; do
  if ! grep -qx -- "${package} installed" <<<"${installed}"; then
    missing+=("${package}")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

# What to do when this user cannot install: the same advice whether sudo is missing or refused.
cannot_install() {
  echo "install-deps: cannot install ${missing[*]}: $1." >&2
  echo "install-deps: have root run $0 ${set_name} once (su -c '$0 ${set_name}')," \
    "or set RINKADO_SKIP_DEPS=1 to build with what is there." >&2
  exit 1
}

echo "install-deps: installing missing packages: ${missing[*]}"
if [[ "$(id -u)" -eq 0 ]]; then
  run_as_root=()
elif command -v sudo >/dev/null 2>&1; then
  run_as_root=(sudo)
  # Asked once, up front: a user in no sudoers file gets sudo's refusal (after the password),
  # one without a terminal gets none, and either way the next step is said here.
  sudo -n true 2>/dev/null || sudo -v || cannot_install "sudo refused this user"
else
  cannot_install "not root and sudo is not available"
fi
export DEBIAN_FRONTEND=noninteractive
"${run_as_root[@]}" apt-get update
"${run_as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
