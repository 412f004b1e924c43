#!/usr/bin/env bash
# What the Windows .exe declares in its PE header and resources, read back from the file:
# a GUI program, ASLR (64-bit wide) and DEP, the manifest as resource 1 with per-monitor DPI
# awareness, the version information of CMakeLists.txt's project(), and the game's icon.
# Usage: test_pe_checks.sh <rinkado.exe> [version]; the version defaults to project()'s.
set -euo pipefail

exe=${1:?usage: test_pe_checks.sh <rinkado.exe> [version]}
here=$(cd "$(dirname "$0")" && pwd)
version=${2:-$(sed -n 's/^project(Rinkado VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")}
[[ -f "$exe" ]] || { echo "FAIL (test_pe_checks): no such file: $exe" >&2; exit 1; }
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || {
  echo "FAIL (test_pe_checks): no version to check against (got '$version')" >&2
  exit 1
}

failures=0
check() {  # check <what> <command...>: runs the command, reports the result
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL (test_pe_checks): $what" >&2
    failures=$((failures + 1))
  fi
}

header=$(x86_64-w64-mingw32-objdump -p "$exe")
# windres writes the resources back as a script: the manifest and the version as text.
resources=$(x86_64-w64-mingw32-windres -i "$exe" -O rc 2>&1 || true)

# --- The header ----------------------------------------------------------------------------
gui() { grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' <<<"$header"; }
# The flags objdump names under DllCharacteristics, one a line.
characteristics=$(awk '/^DllCharacteristics/ { on = 1; next }
                       on && /^[[:space:]]+[A-Z_]+$/ { print $1; next } { on = 0 }' <<<"$header")
has_flag() { grep -qx "$1" <<<"$characteristics"; }
check "a GUI program (no console window of its own)" gui
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
  check "DllCharacteristics holds $flag" has_flag "$flag"
done

# --- The manifest --------------------------------------------------------------------------
# Resource 1 of type 24 (RT_MANIFEST) is the one Windows reads when the process starts; its
# lines come back as "..." strings with "" for a quote.
manifest=$(awk '/^1 24 / { on = 1; next } on && /^END/ { exit }
                on && /^  "/ { line = substr($0, 4); sub(/(\\n)?"$/, "", line);
                               gsub(/""/, "\"", line); print line }' <<<"$resources")
manifest_has() { grep -Eq "$1" <<<"$manifest"; }
check "the manifest is resource 1 (RT_MANIFEST)" test -n "$manifest"
# An element outside its namespace is ignored by Windows without a word.
check "the manifest declares dpiAware true/pm (per monitor, before Windows 10)" manifest_has \
  '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">[[:space:]]*true/pm[[:space:]]*</dpiAware>'
check "the manifest declares dpiAwareness PerMonitorV2, PerMonitor" manifest_has \
  '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">[[:space:]]*PerMonitorV2,[[:space:]]*PerMonitor[[:space:]]*</dpiAwareness>'

# --- The version ---------------------------------------------------------------------------
IFS=. read -r major minor patch <<<"$version"
numbers="$major, $minor, $patch, 0"
resources_have() { grep -Eq "$1" <<<"$resources"; }
check "FILEVERSION $numbers" resources_have "^ FILEVERSION $numbers\$"
check "PRODUCTVERSION $numbers" resources_have "^ PRODUCTVERSION $numbers\$"
check "FileVersion \"$version\"" resources_have "VALUE \"FileVersion\", \"$version\"\$"
check "ProductVersion \"$version\"" resources_have "VALUE \"ProductVersion\", \"$version\"\$"
check "ProductName \"Rinkado\"" resources_have 'VALUE "ProductName", "Rinkado"$'

# --- The icon ------------------------------------------------------------------------------
# The first icon group is the one Explorer, the taskbar and shortcuts show; it must hold the
# sizes they ask for (16 and 32 pixels, 48 in Explorer, 256 for large tiles, written as 0).
group=$(awk '/^[0-9]+ 14 / { on = 1; next } on && /^END/ { exit } on' <<<"$resources")
check "an icon group (RT_GROUP_ICON)" test -n "$group"
for size in 16 32 48 256; do
  octal=$(printf '\\%03o' $((size % 256)))
  has_size() { grep -qF "\"$octal$octal\\000\\000\", 1, 32," <<<"$group"; }
  check "the icon holds a ${size}x$size image, 32 bits a pixel" has_size
done

((failures == 0)) || { echo "test_pe_checks: $failures checks failed on $exe" >&2; exit 1; }
echo "test_pe_checks: every check holds on $exe"
