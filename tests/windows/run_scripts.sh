#!/usr/bin/env bash
# Runs test scripts one after the other and writes their results as ctest's JUnit file does, for
# scripts/test-summary.sh: a script passes with exit code 0 and is skipped with 77 (the reason is
# the first line of its output that says SKIPPED); anything else fails, and its output is shown.
# Each runs under `timeout -s KILL`, so a hung Wine or game cannot hold the stage.
#   tests/windows/run_scripts.sh RESULTS.xml "NAME|COMMAND ARGS..." ...
set -euo pipefail

results="${1:?usage: run_scripts.sh RESULTS.xml \"NAME|COMMAND ARGS...\"...}"
shift
mkdir -p "$(dirname "${results}")"
# Longer than any one script takes cold (a new Wine prefix is most of it).
limit="${RINKADO_SCRIPT_TIMEOUT:-900}"

xml_escape() {
  local s="$1"
  s="${s//&/&amp;}"; s="${s//</&lt;}"; s="${s//>/&gt;}"; s="${s//\"/&quot;}"
  printf '%s' "${s}"
}

cases=""
passed=0
failed=0
skipped=0
log="$(mktemp)"
trap 'rm -f "${log}"' EXIT
for entry in "$@"; do
  name="${entry%%|*}"
  read -r -a command <<<"${entry#*|}"
  echo "${name}: ${command[*]}"
  rc=0
  timeout -s KILL "${limit}" "${command[@]}" >"${log}" 2>&1 || rc=$?
  escaped="$(xml_escape "${name}")"
  if ((rc == 0)); then
    passed=$((passed + 1))
    cases+="	<testcase name=\"${escaped}\" classname=\"${escaped}\" status=\"run\"/>"$'\n'
    echo "${name}: passed"
  elif ((rc == 77)); then
    skipped=$((skipped + 1))
    reason="$(grep -m1 SKIPPED "${log}" || tail -n 1 "${log}")"
    cases+="	<testcase name=\"${escaped}\" classname=\"${escaped}\" status=\"notrun\">"$'\n'
    cases+="		<skipped message=\"\"/>"$'\n'
    cases+="		<system-out>$(xml_escape "${reason}")</system-out>"$'\n'
    cases+="	</testcase>"$'\n'
    echo "${name}: skipped: ${reason}"
  else
    failed=$((failed + 1))
    cases+="	<testcase name=\"${escaped}\" classname=\"${escaped}\" status=\"fail\">"$'\n'
    cases+="		<failure message=\"exit code ${rc}\"/>"$'\n'
    cases+="	</testcase>"$'\n'
    if ((rc == 137)); then
      echo "${name}: FAILED: still running after ${limit} s, killed" >&2
    else
      echo "${name}: FAILED with exit code ${rc}" >&2
    fi
    tail -n 40 "${log}" >&2
  fi
done

{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo "<testsuite name=\"scripts\" tests=\"$((passed + failed + skipped))\" failures=\"${failed}\" skipped=\"${skipped}\">"
  printf '%s' "${cases}"
  echo '</testsuite>'
} >"${results}"
echo "${passed} passed, ${failed} failed, ${skipped} skipped (${results})"
((failed == 0))
