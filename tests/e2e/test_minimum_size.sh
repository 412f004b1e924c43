#!/usr/bin/env bash
# The window asks the window manager for a minimum client size that keeps the control panel
# whole: as wide as the panel's rightmost control ("Aide" at 244, 93 wide: 337) and as high as
# the panel (40). Xvfb has no window manager to enforce it, so the request itself is checked.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
start_game

hints="$(xprop -id "${WIN}" WM_NORMAL_HINTS)"
minimum="$(awk '/minimum size:/ { print $(NF - 2) "x" $NF }' <<<"${hints}")"
[[ "${minimum}" == "337x40" ]] || fail "minimum size is '${minimum}', expected 337x40; hints: ${hints}"
note "minimum size ${minimum}"
pass
