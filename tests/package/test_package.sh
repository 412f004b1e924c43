#!/usr/bin/env bash
# The Debian package: built by CPack from the install rules, lint-free of errors, holding every
# installed file at /usr; unpacked (no system install) it runs from another working folder,
# finds its data next to itself, opens its window with its class and icon and shows the table.
# Usage: test_package.sh <build folder>
BUILD_DIR="$(cd "${1:?usage: test_package.sh <build folder>}" && pwd)"
source "$(dirname "$0")/../e2e/harness.sh"
APP_ID=io.github.rinkado.Rinkado

for tool in cpack dpkg-deb dpkg-shlibdeps lintian xprop; do
  command -v "${tool}" >/dev/null 2>&1 ||
    fail "${tool} is missing: run scripts/install-deps.sh (cmake, dpkg-dev, lintian, x11-utils)"
done
e2e_init "${BUILD_DIR}/rinkado"

# --- Build the package into the work folder --------------------------------------------------
version="$("${BUILD_DIR}/rinkado" --version | awk '{print $2}')"
arch="$(dpkg --print-architecture)"
deb="${E2E_WORK}/rinkado_${version}_${arch}.deb"
(cd "${BUILD_DIR}" && cpack -G DEB -B "${E2E_WORK}" >"${E2E_WORK}/cpack.log" 2>&1) ||
  { cat "${E2E_WORK}/cpack.log" >&2; fail "cpack failed"; }
[[ -f "${deb}" ]] || fail "no ${deb##*/} in the package folder: $(ls "${E2E_WORK}")"

depends="$(dpkg-deb -f "${deb}" Depends)"
note "Depends: ${depends}"
for package in libsdl2 libepoxy0 libpng16 libfreetype6 libfontconfig1 fonts-dejavu-core; do
  [[ "${depends}" == *"${package}"* ]] || fail "the package does not depend on ${package}"
done
# Loaded at run time, so no library scan finds them: the title bar on Wayland, EGL and Mesa.
recommends="$(dpkg-deb -f "${deb}" Recommends)"
note "Recommends: ${recommends}"
for package in libdecor-0-plugin-1-cairo libegl1 libgl1-mesa-dri; do
  [[ "${recommends}" == *"${package}"* ]] || fail "the package does not recommend ${package}"
done

# Errors fail; the warnings accepted are listed in the README.
lintian --fail-on error --tag-display-limit 0 "${deb}" >"${E2E_WORK}/lintian.log" 2>&1 ||
  { cat "${E2E_WORK}/lintian.log" >&2; fail "lintian reports errors"; }
note "lintian: $(grep -c '^[EW]:' "${E2E_WORK}/lintian.log" || true) tags, no errors"

# --- Unpack and look at what it holds --------------------------------------------------------
root="${E2E_WORK}/root"
dpkg-deb -x "${deb}" "${root}"
expected=(
  usr/games/rinkado
  usr/share/rinkado/stone.png
  "usr/share/applications/${APP_ID}.desktop"
  "usr/share/metainfo/${APP_ID}.metainfo.xml"
  usr/share/man/man6/rinkado.6.gz
  usr/share/doc/rinkado/copyright
  usr/share/doc/rinkado/changelog.gz
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
done
for file in "${expected[@]}"; do
  [[ -f "${root}/${file}" ]] || fail "the package has no /${file}"
done

# One licence, said alike at the root of the sources, in the copyright file and to software
# centres: the copyright file's Expat text is LICENSE's word for word, with the same holder.
sources="$(cd "$(dirname "$0")/../.." && pwd)"
copyright="${root}/usr/share/doc/rinkado/copyright"
licence_text="$(awk '/^License: Expat$/ && ++n == 2 { on = 1; next }
                     on && /^[^ ]/ { exit }
                     on { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }' "${copyright}")"
[[ -n "${licence_text}" && "${licence_text}" == "$(sed -n '/^Permission/,$p' "${sources}/LICENSE")" ]] ||
  fail "the Expat text of /usr/share/doc/rinkado/copyright differs from LICENSE"
holder="$(sed -n 's/^Copyright (c) //p' "${sources}/LICENSE")"
grep -qx "Copyright: ${holder}" "${copyright}" || fail "the copyright file does not name '${holder}'"
[[ "$(head -n 1 "${sources}/LICENSE")" == "MIT License" ]] || fail "LICENSE is not the MIT licence"
grep -q '<project_license>MIT</project_license>' "${root}/usr/share/metainfo/${APP_ID}.metainfo.xml" ||
  fail "the AppStream file does not state the MIT licence"
"${root}/usr/games/rinkado" --version | grep -qx "Rinkado ${version}" ||
  fail "the packaged game does not report version ${version}"

# --- Run it from elsewhere -------------------------------------------------------------------
elsewhere="${E2E_WORK}/elsewhere"
mkdir -p "${elsewhere}"
cd "${elsewhere}"
unset RINKADO_ASSETS
GAME_EXE="${root}/usr/games/rinkado"
start_xvfb
start_game

class="$(xprop -id "${WIN}" WM_CLASS)"
[[ "${class}" == *"\"${APP_ID}\""* ]] || fail "window class is ${class}, expected ${APP_ID}"
# The property reaches the server asynchronously: give it a moment before calling it missing.
has_icon() { xprop -id "${WIN}" _NET_WM_ICON | grep -q "Icon (64 x 64)"; }
wait_for 5 has_icon || fail "the window has no 64 x 64 icon"

shot="$(capture table)"
coral="$(count_pixels "${shot}" 0 60 345 420 "${CORAL}")"
((coral > 20000)) || fail "only ${coral} coral pixels of the table in ${shot}"
note "extracted game shows the table (${coral} coral pixels)"
kill "${GAME_PID}"
wait_game_exit 10 || fail "the game did not end on SIGTERM"

# --- Without its data, it names where it looked ------------------------------------------
rm "${root}/usr/share/rinkado/stone.png"
set +e
message="$("${root}/usr/games/rinkado" 2>&1 >/dev/null)"
code=$?
set -e
((code == 1)) || fail "without its texture the game exits with ${code}, expected 1"
[[ "${message}" == *"${root}/usr/share/rinkado"* ]] ||
  fail "the error does not name ${root}/usr/share/rinkado: ${message}"
[[ "$(wc -l <<<"${message}")" == 1 ]] || fail "the error is not one line: ${message}"
pass
