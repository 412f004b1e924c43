#!/usr/bin/env bash
# scripts/install-deps.sh run by a user who is not root, with packages missing: through sudo when
# sudo lets the user in, and otherwise (no sudo, or sudo refusing the user, as it does one in no
# sudoers file) one piece of advice, to have root run it, and nothing attempted. Stand-ins for
# dpkg-query (nothing installed), sudo and apt-get (which writes down its calls) keep the machine
# untouched; as root the script runs as nobody.
# Usage: test_install_deps.sh
source "$(dirname "$0")/../e2e/harness.sh"
SOURCE_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/rinkado-${E2E_NAME}.XXXXXX")"
chmod 755 "${E2E_WORK}"
# Where the stand-in apt-get writes, whoever runs it.
calls="${E2E_WORK}/calls/apt-get"
mkdir -m 0777 "${E2E_WORK}/calls"
as_user=()
if ((EUID == 0)); then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# A PATH of its own: the few tools the script runs, the stand-ins, and no sudo unless a case puts
# one there.
tools="${E2E_WORK}/tools"
mkdir "${tools}"
for tool in bash grep id cat; do
  ln -s "$(command -v "${tool}")" "${tools}/${tool}"
done
printf '#!/bin/sh\nexit 1\n' >"${tools}/dpkg-query"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "${calls}" >"${tools}/apt-get"
# sudo that lets the user in: it runs the command, past sudo's own options.
cat >"${E2E_WORK}/sudo-grants" <<'SCRIPT'
#!/bin/sh
while [ "${1#-}" != "$1" ]; do shift; done
[ $# -eq 0 ] || exec "$@"
SCRIPT
# sudo as it answers a user in no sudoers file, after the password.
cat >"${E2E_WORK}/sudo-refuses" <<'SCRIPT'
#!/bin/sh
echo "nobody is not in the sudoers file." >&2
exit 1
SCRIPT
chmod 755 "${tools}"/* "${E2E_WORK}"/sudo-*
# A copy the user can reach wherever the checkout lies (root's home is closed to nobody).
script="${E2E_WORK}/scripts/install-deps.sh"
mkdir -m 755 "${E2E_WORK}/scripts"
install -m 755 "${SOURCE_DIR}/scripts/install-deps.sh" "${script}"

advice="have root run ${script} play once (su -c '${script} play')"
# case | sudo given | what stderr must hold ("" for no advice) | apt-get run
cases=(
  "sudo lets the user in|grants||yes"
  "sudo refuses the user|refuses|${advice}|no"
  "no sudo|none|${advice}|no"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name sudo expected apt <<<"${entry}"
  rm -f "${tools}/sudo" "${calls}"
  [[ "${sudo}" == none ]] || ln -s "${E2E_WORK}/sudo-${sudo}" "${tools}/sudo"
  code=0
  "${as_user[@]}" env -i PATH="${tools}" HOME="${E2E_WORK}" \
    "${script}" play </dev/null >"${E2E_WORK}/out" 2>"${E2E_WORK}/err" ||
    code=$?
  if [[ -n "${expected}" ]]; then
    ((code == 1)) || fail "${name}: exit code ${code}, expected 1; stderr: $(cat "${E2E_WORK}/err")"
    grep -qF "${expected}" "${E2E_WORK}/err" ||
      fail "${name}: no advice to have root run it; stderr: $(cat "${E2E_WORK}/err")"
  else
    ((code == 0)) || fail "${name}: exit code ${code}; stderr: $(cat "${E2E_WORK}/err")"
  fi
  if [[ "${apt}" == yes ]]; then
    grep -q '^install -y --no-install-recommends .*libsdl2-dev' "${calls}" 2>/dev/null ||
      fail "${name}: apt-get was not asked to install the missing packages"
  elif [[ -e "${calls}" ]]; then
    fail "${name}: apt-get was run: $(cat "${calls}")"
  fi
  note "${name}: ${code}, $(tail -n 1 "${E2E_WORK}/err")"
done
pass
