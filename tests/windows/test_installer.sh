#!/usr/bin/env bash
# The Windows installer under Wine: a silent install (/S) into a folder of the player's choice
# gives the game's files, a Start-menu shortcut to the .exe (its icon too) and an entry in Apps &
# features; the installed game starts; a newer version installed over an older one replaces it in
# the same folder (one entry, the new version's files, none of the old one's left); a silent
# uninstall leaves nothing of the game in the prefix.
#   tests/windows/test_installer.sh build-windows/Rinkado-<version>-win64-setup.exe \
#                                   build-windows/Rinkado-<version>-win64.zip
source "$(dirname "$0")/../e2e/harness.sh"
source "$(dirname "$0")/wine_harness.sh"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
SETUP="${1:-}"
ZIP="${2:-}"
[[ -f "${SETUP}" && -f "${ZIP}" ]] || fail "usage: $0 <...-setup.exe> <...-win64.zip> (got '${SETUP}' '${ZIP}')"
SETUP="$(cd "$(dirname "${SETUP}")" && pwd)/$(basename "${SETUP}")"
ZIP="$(cd "$(dirname "${ZIP}")" && pwd)/$(basename "${ZIP}")"
VERSION="$(basename "${SETUP}" | sed -n 's/^Rinkado-\(.*\)-win64-setup\.exe$/\1/p')"
[[ -n "${VERSION}" ]] || fail "${SETUP} is not named Rinkado-<version>-win64-setup.exe"
wine_init

KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
DIR_WIN='C:\Games\Rinkado'
DIR="${WINEPREFIX}/drive_c/Games/Rinkado"
SHORTCUT="${WINEPREFIX}/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Rinkado.lnk"

# Every file and folder of the prefix's C: drive but the user's temporary files (where an
# uninstaller copies itself to run, as on Windows) and the registry's files.
prefix_files() {
  (cd "${WINEPREFIX}/drive_c" && find . -mindepth 1 ! -path './users/*/Temp/*' -printf '%P\n' |
    LC_ALL=C sort)
}
reg_value() {
  timeout -s KILL 60 wine reg query "${KEY}\\Rinkado" /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
# Runs an installer or uninstaller and waits until every Wine process it started has ended (an
# NSIS uninstaller copies itself to the temporary folder and exits before the copy is done).
run_silent() {
  timeout -s KILL 180 wine "$@" >>"${E2E_WORK}/setup.log" 2>&1 || fail "$(basename "$1") $* failed or hung"
  timeout -s KILL 120 wineserver -w || fail "$(basename "$1")'s processes were still running after 120 s"
}
# The files of a version, as its installer was made from them: the zip's.
NEW="${E2E_WORK}/new"
mkdir -p "${NEW}"
unzip -q "${ZIP}" -d "${NEW}"

# --- An older version ---------------------------------------------------------------------------
# The same game packed as 0.9.0, with a file this version no longer has and another text.
OLD="${E2E_WORK}/old"
cp -a "${NEW}" "${OLD}"
echo "Notes of an older version." >"${OLD}/old-notes.txt"
echo "An older version's text." >>"${OLD}/LICENSE.txt"
"${ROOT}/scripts/windows-package.sh" --from-stage "${OLD}" --version 0.9.0 \
  --output "${E2E_WORK}/old-package" 2>"${E2E_WORK}/old-package.log" ||
  fail "could not pack the older version: $(tail -n 3 "${E2E_WORK}/old-package.log")"

# The player's own games folder, which the game's folder goes in (and which stays).
mkdir -p "$(dirname "${DIR}")"
BEFORE="${E2E_WORK}/before.txt"
prefix_files >"${BEFORE}"
run_silent "${E2E_WORK}/old-package/Rinkado-0.9.0-win64-setup.exe" /S "/D=${DIR_WIN}"
[[ -f "${DIR}/old-notes.txt" && -f "${DIR}/rinkado.exe" ]] || fail "the older version is not in ${DIR}"
[[ "$(reg_value DisplayVersion)" == 0.9.0 ]] || fail "Apps & features does not show 0.9.0 after installing it"

# --- This version over it -----------------------------------------------------------------------
# No folder given: it goes where the older one is.
run_silent "${SETUP}" /S
[[ ! -e "${DIR}/old-notes.txt" ]] || fail "the older version's old-notes.txt is left after the upgrade"
cmp -s "${NEW}/LICENSE.txt" "${DIR}/LICENSE.txt" || fail "the upgrade kept the older version's LICENSE.txt"
diff -r -q -x uninstall.exe "${NEW}" "${DIR}" >"${E2E_WORK}/installed.diff" ||
  fail "the installed files differ from the zip's: $(head -n 3 "${E2E_WORK}/installed.diff")"
[[ -f "${DIR}/uninstall.exe" ]] || fail "no uninstall.exe in ${DIR}"
note "${VERSION} replaced 0.9.0 in ${DIR_WIN}"

# Apps & features: one entry, this version's, with all it shows.
entries="$(timeout -s KILL 60 wine reg query "${KEY}" /s /v DisplayName 2>/dev/null | tr -d '\r' |
  grep -c 'DisplayName.*REG_SZ.*Rinkado' || true)"
((entries == 1)) || fail "${entries} entries named Rinkado in Apps & features, not one"
# clang-format off
declare -A want=(
  [DisplayName]="Rinkado"
  [DisplayVersion]="${VERSION}"
  [Publisher]="The Rinkado developers"
  [DisplayIcon]="${DIR_WIN}\\rinkado.exe,0"
  [UninstallString]="\"${DIR_WIN}\\uninstall.exe\""
  [QuietUninstallString]="\"${DIR_WIN}\\uninstall.exe\" /S"
)
# clang-format on
for name in "${!want[@]}"; do
  got="$(reg_value "${name}")"
  [[ "${got}" == "${want[${name}]}" ]] || fail "${name} is '${got}', not '${want[${name}]}'"
done
size="$(reg_value EstimatedSize)"
kib=$(du -sk --apparent-size "${NEW}" | cut -f1)
# In KiB, within a tenth of the files' size.
((size > kib * 9 / 10 && size < kib * 11 / 10)) ||
  fail "EstimatedSize is ${size} KiB for ${kib} KiB of files"
note "Apps & features: one entry, version ${VERSION}, $((size)) KiB"

# The Start-menu shortcut starts the installed .exe and takes its icon from it: a shell link
# whose flags hold HasIconLocation (0x40), with the icon's path as its last string.
[[ -f "${SHORTCUT}" ]] || fail "no Start-menu shortcut at ${SHORTCUT}"
strings -a "${SHORTCUT}" | grep -qxF "${DIR_WIN}\\rinkado.exe" ||
  fail "the shortcut does not start ${DIR_WIN}\\rinkado.exe"
flags=$(od -An -tu4 -j20 -N4 "${SHORTCUT}" | tr -d ' ')
(((flags & 0x40) != 0)) || fail "the shortcut has no icon"
icon="$(strings -a -el "${SHORTCUT}" | tail -n 1)"
[[ "${icon}" == "${DIR_WIN}\\rinkado.exe" ]] || fail "the shortcut's icon is '${icon}', not the .exe's"

# --- The installed game -------------------------------------------------------------------------
start_wine_game "${DIR}/rinkado.exe"
quit_with_ctrl_q
note "the installed game opened its window and ended with Ctrl+Q"

# --- Uninstalled --------------------------------------------------------------------------------
quiet="$(reg_value QuietUninstallString)"
run_silent "${DIR_WIN}\\uninstall.exe" /S
[[ ! -e "${DIR}" ]] || fail "the uninstall left ${DIR}: $(find "${DIR}" | head -n 3)"
[[ ! -e "${SHORTCUT}" ]] || fail "the uninstall left the Start-menu shortcut"
if timeout -s KILL 60 wine reg query "${KEY}\\Rinkado" >/dev/null 2>&1; then
  fail "the uninstall left the Apps & features entry"
fi
# Nothing else either: the prefix holds what it held before the first install (the game's run
# left nothing in it).
prefix_files | LC_ALL=C comm -3 "${BEFORE}" - >"${E2E_WORK}/left.txt"
[[ ! -s "${E2E_WORK}/left.txt" ]] || fail "the uninstall left or took: $(head -n 5 "${E2E_WORK}/left.txt")"
note "'${quiet}' removed the folder, the shortcut and the entry"
pass
