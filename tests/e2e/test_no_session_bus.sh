#!/usr/bin/env bash
# Started where there is no session bus (a bare X session, a kiosk, ssh -X), the game launches
# none: libdbus would otherwise run `dbus-launch --autolaunch` from the PATH for SDL, and the
# daemon it starts would outlive the game. A stand-in dbus-launch first in the PATH writes down
# every call; asked for autolaunch by name, the game still gets it (so the stand-in is reachable).
#
# libdbus autolaunches only on a machine with an id, which it reads from /var/lib/dbus/machine-id
# or /etc/machine-id and nowhere else. A minimal root has none: there, as root, the test gives
# itself one in a mount namespace of its own (a layer over /etc); where that cannot be made it is
# skipped, since without an id nothing could reach the stand-in and the first check proves nothing.
source "$(dirname "$0")/harness.sh"
has_machine_id() {
  grep -qsxE '[0-9a-f]{32}' /var/lib/dbus/machine-id /etc/machine-id
}
if ! has_machine_id && [[ "${RINKADO_MACHINE_ID_NAMESPACE:-}" != "$$" ]]; then
  if ((EUID == 0)) && unshare --mount --propagation private true 2>/dev/null; then
    RINKADO_MACHINE_ID_NAMESPACE=$$ exec unshare --mount --propagation private "$0" "$@"
  fi
  skip "this machine has no machine id (/etc/machine-id), without which libdbus never" \
    "autolaunches, and the test cannot give itself one (that takes root and a mount namespace)"
fi
e2e_init "${1:-}"
if ! has_machine_id; then
  # A tmpfs under the layer, which cannot sit on an overlay root itself (a container's).
  layer="${E2E_WORK}/etc-layer"
  mkdir -p "${layer}"
  mount -t tmpfs tmpfs "${layer}"
  # Detached before the work folder is removed (the namespace would drop them at the end anyway).
  trap 'umount -l /etc 2>/dev/null; umount -l "${layer}"; e2e_cleanup' EXIT
  mkdir "${layer}/upper" "${layer}/work"
  od -An -N16 -tx1 /dev/urandom | tr -d ' \n' >"${layer}/upper/machine-id"
  mount -t overlay overlay -o "lowerdir=/etc,upperdir=${layer}/upper,workdir=${layer}/work" /etc ||
    skip "this machine has no machine id (/etc/machine-id), without which libdbus never" \
      "autolaunches, and no layer over /etc could give the test one"
  has_machine_id || fail "the layer over /etc shows no machine id"
  note "no machine id here: the test runs with one of its own"
fi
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
