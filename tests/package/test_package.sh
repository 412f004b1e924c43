#!/usr/bin/env bash
# The Debian package: built by CPack from the install rules without a warning, with a description
# laid out as dpkg expects and every file dated at the last commit, lint-free of errors and of
# hardening tags, holding every installed file at /usr; unpacked (no system install) it runs from
# another working folder, finds its data next to itself, opens its window with its class and icon
# and shows the table.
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
# Under the umask of `make package`.
(cd "${BUILD_DIR}" && umask 022 && cpack -G DEB -B "${E2E_WORK}" >"${E2E_WORK}/cpack.log" 2>&1) ||
  { cat "${E2E_WORK}/cpack.log" >&2; fail "cpack failed"; }
[[ -f "${deb}" ]] || fail "no ${deb##*/} in the package folder: $(ls "${E2E_WORK}")"
# CPack reads back the settings CMake wrote for it: a value it cannot read shows up only here.
if grep -E 'CMake (Warning|Error)' "${E2E_WORK}/cpack.log" >&2; then
  cat "${E2E_WORK}/cpack.log" >&2
  fail "cpack warns about the packaging settings"
fi

# The description as dpkg shows it: the summary, then paragraphs of lines starting with one
# space, split by " .", none wider than 80 columns (a list joined by CMake shows up as ";").
description="$(dpkg-deb -f "${deb}" Description)"
summary="$(head -n 1 <<<"${description}")"
[[ -n "${summary}" && "${summary}" != *.  && ${#summary} -le 80 ]] ||
  fail "the summary line is not a short phrase: '${summary}'"
body="$(tail -n +2 <<<"${description}")"
bad="$(grep -nvE '^ ([^ ;.]|\.$)' <<<"${body}" || true)"
[[ -z "${bad}" ]] || fail "description lines not laid out as dpkg expects: ${bad}"
(($(grep -c '^ \.$' <<<"${body}") >= 1)) || fail "the description has a single paragraph"
(($(awk '{ if (length > 80) n++ } END { print n + 0 }' <<<"${description}") == 0)) ||
  fail "description lines wider than 80 columns"

# Built at the last commit's time unless SOURCE_DATE_EPOCH says otherwise, so that the same
# commit makes the same package.
sources="$(cd "$(dirname "$0")/../.." && pwd)"
epoch="${SOURCE_DATE_EPOCH:-}"
if [[ -z "${epoch}" ]] && command -v git >/dev/null 2>&1; then
  epoch="$(git -C "${sources}" log -1 --format=%ct 2>/dev/null || true)"
fi
if [[ -n "${epoch}" ]]; then
  stamp="$(TZ=UTC date -d "@${epoch}" '+%Y-%m-%d %H:%M:%S')"
  other="$(dpkg-deb --fsys-tarfile "${deb}" | TZ=UTC tar -tv --full-time |
           grep -vF " ${stamp} " || true)"
  [[ -z "${other}" ]] || fail "files not dated ${stamp} (the last commit's time): ${other}"
  note "every file dated ${stamp}"
fi

depends="$(dpkg-deb -f "${deb}" Depends)"
note "Depends: ${depends}"
for package in libsdl2 libepoxy0 libpng16 libfreetype6 libfontconfig1 fonts-dejavu-core; do
  [[ "${depends}" == *"${package}"* ]] || fail "the package does not depend on ${package}"
done
# libGL, which SDL loads for an X11 window: no library scan names it.
[[ ", ${depends}," =~ ,\ libgl1[\ ,] ]] || fail "the package does not depend on libgl1"
# Loaded at run time, so no library scan finds them: the title bar on Wayland, EGL and Mesa, and
# a cursor theme.
recommends="$(dpkg-deb -f "${deb}" Recommends)"
note "Recommends: ${recommends}"
for package in libdecor-0-plugin-1-cairo libegl1 libgl1-mesa-dri dmz-cursor-theme; do
  [[ "${recommends}" == *"${package}"* ]] || fail "the package does not recommend ${package}"
done

# Errors fail, and so does any sign of a build without Debian's hardening flags (those tags are
# only informational, hence --display-info).
lintian --fail-on error --display-info --tag-display-limit 0 "${deb}" \
  >"${E2E_WORK}/lintian.log" 2>&1 ||
  { cat "${E2E_WORK}/lintian.log" >&2; fail "lintian reports errors"; }
if grep -E '^[EWI]: .*hardening-' "${E2E_WORK}/lintian.log" >&2; then
  fail "lintian finds the game built without hardening"
fi
note "lintian: $(grep -c '^[EW]:' "${E2E_WORK}/lintian.log" || true) errors and warnings," \
  "$(grep -c '^I:' "${E2E_WORK}/lintian.log" || true) notes, no hardening tag"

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
