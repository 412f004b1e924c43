#!/usr/bin/env bash
# Started where there is no session bus (a bare X session, a kiosk, ssh -X), the game launches
# none: libdbus would otherwise run `dbus-launch --autolaunch` from the PATH for SDL, and the
# daemon it starts would outlive the game. A stand-in dbus-launch first in the PATH writes down
# every call; asked for autolaunch by name, the game still gets it (so the stand-in is reachable).
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb

mkdir "${E2E_WORK}/bin"
cat >"${E2E_WORK}/bin/dbus-launch" <<SCRIPT
#!/bin/sh
echo "\$*" >>"${E2E_WORK}/launched"
exit 1
SCRIPT
chmod +x "${E2E_WORK}/bin/dbus-launch"
export PATH="${E2E_WORK}/bin:${PATH}"

# run_game <label>: the game up to its first picture and a moment of play, then closed.
run_game() {
  start_game
  click_at 51 520
  sleep 1
  kill "${GAME_PID}"
  wait_game_exit 10 || fail "$1: the game did not end on SIGTERM"
}

unset DBUS_SESSION_BUS_ADDRESS
run_game "no bus"
[[ ! -e "${E2E_WORK}/launched" ]] ||
  fail "with no session bus the game ran dbus-launch $(wc -l <"${E2E_WORK}/launched") times: $(head -n 1 "${E2E_WORK}/launched")"

DBUS_SESSION_BUS_ADDRESS=autolaunch: run_game "autolaunch asked"
[[ -s "${E2E_WORK}/launched" ]] ||
  fail "asked for autolaunch the game never reached the stand-in dbus-launch: the check above proves nothing"
pass
