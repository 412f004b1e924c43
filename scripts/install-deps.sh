#!/usr/bin/env bash
# Installs the Debian packages Rinkado needs; does nothing when all are there. This is the one
# list of system dependencies: add a package here, nowhere else.
#
#   scripts/install-deps.sh play    what building and playing need (`make run`)
#   scripts/install-deps.sh [test]  that and what the tests, benchmarks and package need
#                                   (`make test`, `make build`; the default)
#   scripts/install-deps.sh --list play|test   prints the packages of a set, one a line
set -euo pipefail

# --- Building and playing ---------------------------------------------------------------------
# Compilers, build tools and the libraries the game links.
BUILD_PACKAGES=(
  g++ cmake make pkg-config
  libsdl2-dev libx11-dev libwayland-dev libepoxy-dev libglm-dev libfreetype-dev libfontconfig-dev libpng-dev
  libglu1-mesa-dev
)
# What the game loads at run time without linking it: the font it asks fontconfig for, and an
# OpenGL driver for its window (libGL's GLX dispatch and Mesa's drivers; a desktop has them).
RUN_PACKAGES=(fonts-dejavu-core libgl1 libglx-mesa0 libgl1-mesa-dri)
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
# Desktop files and the Debian package: the validators of the menu entry, the AppStream file and
# the manual page; CPack's dependency scan (dpkg-shlibdeps, file) and lintian; debootstrap, which
# makes the fresh minimal Debian the package is installed into and started on.
PACKAGE_TEST_PACKAGES=(desktop-file-utils appstream man-db dpkg-dev file lintian debootstrap)

# --- The browser build -------------------------------------------------------------------------
# Emscripten (Debian's, with its own clang, lld and binaryen), which scripts/web-deps.sh uses to
# build the web libraries from Debian's source packages (dpkg-source unpacks them); the font the
# page carries; Chromium runs the page headless in the tests, and Node.js drives it (npm comes with
# the machine's Node.js; Debian's npm package conflicts with a Node.js that bundles it).
WEB_PACKAGES=(emscripten cmake make pkg-config dpkg-dev xz-utils fonts-dejavu-core chromium nodejs)

PLAY_PACKAGES=("${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${WAYLAND_PACKAGES[@]}")
TEST_PACKAGES=("${PLAY_PACKAGES[@]}" "${TEST_LIBRARY_PACKAGES[@]}" "${DRAW_TEST_PACKAGES[@]}"
               "${E2E_TEST_PACKAGES[@]}" "${WAYLAND_TEST_PACKAGES[@]}" "${PROBE_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"
               "${FORMAT_PACKAGES[@]}" "${PACKAGE_TEST_PACKAGES[@]}")

usage() {
  echo "usage: $0 [--list] [play|test]" >&2
  exit 2
}
list=0
if [[ "${1:-}" == --list ]]; then
  list=1
  shift
fi
case "${1:-test}" in
  play) PACKAGES=("${PLAY_PACKAGES[@]}") ;;
  test) PACKAGES=("${TEST_PACKAGES[@]}") ;;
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
  echo "install-deps: not a Debian-based system; install the dependencies yourself (scripts/install-deps.sh --list test names them as Debian does; docs/macos.md for macOS)." >&2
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

echo "install-deps: installing missing packages: ${missing[*]}"
if [[ "$(id -u)" -eq 0 ]]; then
  run_as_root=()
elif command -v sudo >/dev/null 2>&1; then
  run_as_root=(sudo)
else
  echo "install-deps: cannot install ${missing[*]}: not root and sudo is not available." >&2
  echo "install-deps: have root run $0 ${1:-test} once (su -c '$0 ${1:-test}')," \
    "or set RINKADO_SKIP_DEPS=1 to build with what is there." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run_as_root[@]}" apt-get update
"${run_as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
