#!/usr/bin/env bash
# The committed icons are what the icon generator draws now, byte for byte: a change to the
# renderer or the scene that moves a pixel of them fails here until they are redrawn
# (cmake --build build --target icons), so the icons never drift from the generator's output.
# Usage: test_icons_reproduce.sh <make_icon executable> <assets folder> <app id>
set -euo pipefail
MAKE_ICON="${1:?usage: test_icons_reproduce.sh <make_icon> <assets folder> <app id>}"
ASSETS="${2:?usage: test_icons_reproduce.sh <make_icon> <assets folder> <app id>}"
APP_ID="${3:?usage: test_icons_reproduce.sh <make_icon> <assets folder> <app id>}"

work="$(mktemp -d "${TMPDIR:-/tmp}/rinkado-icons.XXXXXX")"
trap 'rm -rf "${work}"' EXIT
RINKADO_ASSETS="${ASSETS}" "${MAKE_ICON}" "${work}" "${APP_ID}" >"${work}/make_icon.log" 2>&1 ||
  { cat "${work}/make_icon.log" >&2; echo "FAIL: make_icon could not draw the icons" >&2; exit 1; }

drawn=0
differing=()
for committed in "${ASSETS}"/icons/*/apps/"${APP_ID}.png"; do
  size="$(basename "$(dirname "$(dirname "${committed}")")")"
  redrawn="${work}/${size}/apps/${APP_ID}.png"
  [[ -f "${redrawn}" ]] || { echo "FAIL: make_icon drew no ${size} icon" >&2; exit 1; }
  drawn=$((drawn + 1))
  if ! cmp -s "${committed}" "${redrawn}"; then
    # How far apart, where ImageMagick can tell: pixels that differ, and the largest step.
    how=""
    if command -v compare >/dev/null 2>&1; then
      pixels="$(compare -metric AE "${committed}" "${redrawn}" null: 2>&1 || true)"
      peak="$(compare -metric PAE "${committed}" "${redrawn}" null: 2>&1 || true)"
      how=" (${pixels} pixels differ, peak ${peak%% *} of 65535)"
    fi
    differing+=("${size}${how}")
  fi
done
((drawn == 8)) || { echo "FAIL: expected 8 committed icons, found ${drawn}" >&2; exit 1; }
if ((${#differing[@]})); then
  printf 'FAIL: the generator no longer draws the committed icon %s\n' "${differing[@]}" >&2
  echo "Redraw them with: cmake --build build --target icons" >&2
  exit 1
fi
echo "the generator redraws all ${drawn} committed icons byte for byte"
