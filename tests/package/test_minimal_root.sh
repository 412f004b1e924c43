#!/usr/bin/env bash
# The package on a fresh minimal Debian: installed by apt into a root made by debootstrap
# --variant=minbase (what a minimal container has), once as apt installs by default and once with
# its Depends alone (--no-install-recommends), the game starts there against an X server outside
# the root, draws its table, and Ctrl+Q ends it with status 0. This is what finds a library the
# game loads at run time but the package does not declare.
#
# The bare root takes a download and a minute to make: it is kept in
# ${XDG_CACHE_HOME:-~/.cache}/rinkado/, under a name keyed by what makes it (debootstrap's version,
# the release, the architecture and the machine's own Debian sources, read where apt reads them),
# with the packages apt downloads into it. Each run installs into a throwaway layer over it. Needs
# root (debootstrap, mounts, chroot); the mounts live in a mount namespace of the test's own.
# Without root, or where no such namespace can be made, it is skipped and says why.
# Usage: test_minimal_root.sh <build folder>
set -euo pipefail
BUILD_DIR="$(cd "${1:?usage: test_minimal_root.sh <build folder>}" && pwd)"
source "$(dirname "$0")/../e2e/harness.sh"
if [[ "$(id -u)" != 0 ]]; then
  skip "it needs root, to make a Debian root with debootstrap and chroot into it"
fi
# Mounts made here stay here, and vanish with the test whatever happens to it. A namespace whose
# mounts are not passed back to the machine's cannot be had where / is no mount point (a plain
# chroot: unshare says "cannot change root filesystem propagation"), nor in a container without
# the right to mount; there the overlay, /proc and binds would outlive a killed test, so it skips.
if [[ "${RINKADO_MOUNT_NAMESPACE:-}" != "$$" ]]; then
  if ! refusal="$(unshare --mount --propagation private true 2>&1)"; then
    skip "it cannot make a mount namespace of its own here (${refusal}); where / is no mount" \
      "point, as in a plain chroot, bind the root's folder onto itself before entering it"
  fi
  RINKADO_MOUNT_NAMESPACE=$$ exec unshare --mount --propagation private "$0" "$@"
fi

for tool in cpack dpkg-deb debootstrap apt-get chroot unshare flock sha256sum; do
  command -v "${tool}" >/dev/null 2>&1 ||
    fail "${tool} is missing: run scripts/install-deps.sh (cmake, dpkg-dev, debootstrap)"
done
e2e_init "${BUILD_DIR}/rinkado"

# --- What the root is made of: this machine's release and Debian sources --------------------
# shellcheck source=/dev/null
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
arch="$(dpkg --print-architecture)"
[[ -n "${codename}" ]] || fail "/etc/os-release names no release (VERSION_CODENAME)"
# The release, its updates and its security suite, as this machine's apt has them: one line each,
# "deb URI SUITE COMPONENTS".
# shellcheck disable=SC2016  # apt's own $(FIELD) syntax
sources="$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
             'Identifier: Packages' "Architecture: ${arch}" |
           awk -v c="${codename}" '$2 == c || $2 == c "-updates" || $2 == c "-security" {
                                      parts[$1 " " $2] = parts[$1 " " $2] " " $3 }
                                    END { for (s in parts) print "deb " s parts[s] }' | sort)"
mirror="$(awk -v c="${codename}" '$3 == c { print $2; exit }' <<<"${sources}")"
[[ -n "${mirror}" ]] || fail "this machine's apt sources name no ${codename} suite for ${arch}"

cache="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/rinkado"
key="$(printf '%s\n' "minbase 1" "$(debootstrap --version)" "${codename} ${arch}" "${sources}" |
       sha256sum | cut -c1-12)"
base="${cache}/minbase-${codename}-${arch}-${key}"
archives="${cache}/apt-archives-${codename}-${arch}"
mkdir -p "${cache}" "${archives}/partial"

# --- Mounts, and their end -------------------------------------------------------------------
MOUNTS=()
LAYER_ROOT=""
mount_here() {
  mount "$@"
  MOUNTS+=("${!#}")
}
unmount_all() {
  local i process
  # Whatever still runs inside the root (started there by this test) would hold its mounts.
  if [[ -n "${LAYER_ROOT}" ]]; then
    for process in /proc/[0-9]*; do
      if [[ "$(readlink "${process}/root" 2>/dev/null)" == "${LAYER_ROOT}" ]]; then
        kill -9 "${process#/proc/}" 2>/dev/null || true
      fi
    done
  fi
  for ((i = ${#MOUNTS[@]} - 1; i >= 0; i--)); do
    umount "${MOUNTS[i]}" 2>/dev/null || umount -l "${MOUNTS[i]}" 2>/dev/null || return 1
    unset 'MOUNTS[i]'
  done
}
cleanup_root() {
  # The game first (e2e_cleanup would stop it too, but only after this), then the mounts; the work
  # folder is removed only once nothing is mounted in it, never through a mount into the machine.
  if [[ -n "${GAME_PID}" ]]; then
    kill "${GAME_PID}" 2>/dev/null || true
    wait "${GAME_PID}" 2>/dev/null || true
    GAME_PID=""
  fi
  if ! unmount_all || grep -q " ${E2E_WORK}/" /proc/self/mounts; then
    echo "${E2E_NAME}: could not unmount everything in ${E2E_WORK}; it is left in place" >&2
    E2E_WORK=""
  fi
  e2e_cleanup
}
trap cleanup_root EXIT

# --- The bare root, made once ------------------------------------------------------------------
exec 9>"${cache}/minbase.lock"
flock 9
if [[ ! -f "${base}/ready" ]]; then
  note "making the minimal root: debootstrap --variant=minbase ${codename}," \
    "from this machine's apt sources"
  started=${SECONDS}
  # Roots of other keys are out of date: only one is kept.
  rm -rf "${cache}"/minbase-*
  new="${base}.new"
  if ! debootstrap --variant=minbase --arch="${arch}" "${codename}" "${new}/root" "${mirror}" \
    >"${E2E_WORK}/debootstrap.log" 2>&1; then
    tail -n 20 "${E2E_WORK}/debootstrap.log" >&2
    rm -rf "${new}"
    fail "debootstrap could not make the minimal root"
  fi
  printf '%s\n' "${sources}" >"${new}/root/etc/apt/sources.list"
  # No service starts inside the root.
  printf '#!/bin/sh\nexit 101\n' >"${new}/root/usr/sbin/policy-rc.d"
  chmod 755 "${new}/root/usr/sbin/policy-rc.d"
  rm -f "${new}/root/var/cache/apt/archives/"*.deb
  touch "${new}/ready"
  mv "${new}" "${base}"
  note "minimal root made in $((SECONDS - started)) s:" \
    "$(chroot "${base}/root" dpkg-query -W | wc -l) packages"
fi
# Others may use the root alongside; only its making is exclusive.
flock -s 9

# --- The package -----------------------------------------------------------------------------
# Under the umask of `make package`.
(cd "${BUILD_DIR}" && umask 022 && cpack -G DEB -B "${E2E_WORK}/package" \
  >"${E2E_WORK}/cpack.log" 2>&1) ||
  { cat "${E2E_WORK}/cpack.log" >&2; fail "cpack failed"; }
deb="$(ls "${E2E_WORK}"/package/rinkado_*.deb)"
note "Depends: $(dpkg-deb -f "${deb}" Depends)"

# --- Installed in a throwaway layer over the root, and played --------------------------------
start_xvfb
# install_and_play <how> [apt-get option...]: installs the package with apt-get into a fresh layer
# over the bare root, starts the game there on the X server outside, checks that its table is
# drawn and that Ctrl+Q ends it with status 0, then drops the layer.
install_and_play() {
  local how="$1"
  shift
  local layer="${E2E_WORK}/layer"
  local root="${layer}/root"
  mkdir -p "${layer}/upper" "${layer}/work" "${root}"
  mount_here -t overlay overlay \
    -o "lowerdir=${base}/root,upperdir=${layer}/upper,workdir=${layer}/work" "${root}"
  LAYER_ROOT="${root}"
  mount_here -t proc proc "${root}/proc"
  mount_here --bind "${archives}" "${root}/var/cache/apt/archives"
  # The X server runs outside the root; its socket is shared in.
  mkdir -p "${root}/tmp/.X11-unix"
  mount_here --bind /tmp/.X11-unix "${root}/tmp/.X11-unix"
  cp -L /etc/resolv.conf "${root}/etc/resolv.conf" 2>/dev/null || true
  install -m 644 "${deb}" "${root}/tmp/rinkado.deb"

  local in_root=(chroot "${root}" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
                 LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
  local started=${SECONDS} before log="${E2E_WORK}/apt-${how// /-}.log"
  before="$("${in_root[@]}" dpkg-query -W | wc -l)"
  "${in_root[@]}" apt-get update -q >"${log}" 2>&1 ||
    { tail -n 20 "${log}" >&2; fail "${how}: apt-get update failed in the minimal root"; }
  # The layer is thrown away: dpkg need not wait for the disk after each package.
  "${in_root[@]}" apt-get install -y -q -o Dpkg::Options::=--force-unsafe-io "$@" /tmp/rinkado.deb \
    >>"${log}" 2>&1 ||
    { tail -n 30 "${log}" >&2; fail "${how}: apt-get could not install the package"; }
  "${in_root[@]}" apt-get autoclean -q >/dev/null 2>&1 || true
  note "${how}: $(($("${in_root[@]}" dpkg-query -W | wc -l) - before - 1)) packages came with it" \
    "($((SECONDS - started)) s)"

  GAME_EXE="${E2E_WORK}/rinkado-in-root"
  printf '#!/bin/sh\nexec chroot "%s" /usr/bin/env -i %s /usr/games/rinkado "$@"\n' "${root}" \
    "PATH=/usr/games:/usr/bin:/bin HOME=/root DISPLAY=${DISPLAY}" >"${GAME_EXE}"
  chmod +x "${GAME_EXE}"
  start_game
  local shot coral
  shot="$(capture table)"
  coral="$(count_pixels "${shot}" "${TABLE[@]}" "${CORAL}")"
  ((coral > 20000)) || fail "${how}: only ${coral} coral pixels of the table in ${shot}"
  # Real key presses (XTEST) to the focused window: SDL ignores keys sent straight to a window.
  xdotool windowfocus --sync "${WIN}" 2>/dev/null || xdotool windowfocus "${WIN}"
  xdotool key ctrl+q
  wait_game_exit 10 || fail "${how}: Ctrl+Q did not end the game"
  ((GAME_CODE == 0)) ||
    fail "${how}: the game exited with ${GAME_CODE}: $(cat "${E2E_WORK}/game.log")"
  [[ ! -s "${E2E_WORK}/game.log" ]] || fail "${how}: the game wrote: $(cat "${E2E_WORK}/game.log")"
  note "${how}: the game drew its table (${coral} coral pixels) and quit with status 0"

  unmount_all || fail "${how}: could not unmount the layer over the minimal root"
  LAYER_ROOT=""
  rm -rf "${layer}"
}

# As apt installs by default, and with the Depends alone: they must be enough on X11.
install_and_play "with its Recommends"
install_and_play "with its Depends alone" --no-install-recommends
pass
