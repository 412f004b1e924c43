#!/usr/bin/env bash
# Runs the Windows build's unit and drawing tests under Wine on a private Xvfb, leaving out those
# tests/windows/wine-skips.txt lists, and writes their results as one JUnit file in ctest's form
# (scripts/test-summary.sh reads it): each skipped test stands there with its reason.
#   tests/windows/run_under_wine.sh [BUILD_DIR [RESULTS.xml]]
# BUILD_DIR (build-windows/ unless given) holds unit_tests.exe and draw_tests.exe, and the Wine
# prefix, made there on the first run and kept (wine-prefix/). The libraries' DLLs are found in
# RINKADO_WINDOWS_PREFIX (the environment, else the build's CMake cache) and MinGW's folders.
# Exits 1 when a test failed, a program ended without its results or a line of the list matches
# no test.

SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="$(cd "${1:-${SOURCE_DIR}/build-windows}" && pwd)"
RESULTS="${2:-${BUILD_DIR}/ctest-results.xml}"
SKIPS="${SOURCE_DIR}/tests/windows/wine-skips.txt"
# Wine's displays keep to :70..:79, away from the Linux end-to-end tests' :90..:99.
export E2E_DISPLAY_FIRST="${E2E_DISPLAY_FIRST:-70}" E2E_DISPLAY_COUNT="${E2E_DISPLAY_COUNT:-10}"
# shellcheck source=tests/e2e/harness.sh
source "${SOURCE_DIR}/tests/e2e/harness.sh"

# A first run of a program in a new prefix can take long (Wine sets itself up): room for it.
PROGRAM_TIMEOUT="${PROGRAM_TIMEOUT:-600}"

for tool in wine wineboot wineserver winepath Xvfb xdpyinfo x86_64-w64-mingw32-g++-posix; do
  command -v "${tool}" >/dev/null 2>&1 ||
    fail "${tool} is missing: run scripts/install-deps.sh windows"
done
for program in unit_tests draw_tests; do
  [[ -f "${BUILD_DIR}/${program}.exe" ]] ||
    fail "${BUILD_DIR}/${program}.exe is missing: build it (cmake --build --preset windows)"
done
if [[ -z "${RINKADO_WINDOWS_PREFIX:-}" ]]; then
  RINKADO_WINDOWS_PREFIX="$(sed -n 's/^RINKADO_WINDOWS_PREFIX:[A-Z]*=//p' "${BUILD_DIR}/CMakeCache.txt")"
fi
[[ -d "${RINKADO_WINDOWS_PREFIX}/bin" ]] ||
  fail "no Windows libraries in '${RINKADO_WINDOWS_PREFIX}': set RINKADO_WINDOWS_PREFIX=\$(scripts/windows-deps.sh)"

E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/rinkado-wine-tests.XXXXXX")"
export WINEPREFIX="${BUILD_DIR}/wine-prefix" WINEDEBUG=-all
# The tests' own sound: ALSA's null device behind Wine's drivers, in a HOME of their own.
export HOME="${E2E_WORK}/home"
mkdir -p "${HOME}"
echo 'pcm.!default { type null }' >"${HOME}/.asoundrc"

# shellcheck disable=SC2317 # called by the trap
wine_cleanup() {
  # Only this prefix's server: other Wine users on the machine keep theirs.
  wineserver -k 2>/dev/null || true
  e2e_cleanup
}
trap wine_cleanup EXIT

start_xvfb 1024x768x24
note "Xvfb on ${DISPLAY}"

# The prefix: a partial one (a run stopped while Wine made it) is made again.
if [[ ! -f "${WINEPREFIX}/.rinkado-ready" ]]; then
  note "making the Wine prefix ${WINEPREFIX}"
  rm -rf "${WINEPREFIX}"
  wineboot -i >"${E2E_WORK}/wineboot.log" 2>&1 || { cat "${E2E_WORK}/wineboot.log" >&2; fail "wineboot -i failed"; }
  wineserver -w
  touch "${WINEPREFIX}/.rinkado-ready"
fi

# The DLLs: the libraries', then MinGW's C++ runtime and threads.
dll_folders=("${RINKADO_WINDOWS_PREFIX}/bin")
for dll in libstdc++-6.dll libwinpthread-1.dll; do
  dll_folders+=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name="${dll}")")")
done
WINEPATH=""
for folder in "${dll_folders[@]}"; do WINEPATH+="${WINEPATH:+;}$(winepath -w "${folder}")"; done
export WINEPATH

# The list: "PATTERN REASON" lines; blank lines and # comments are left out.
patterns=()
reasons=()
while read -r pattern reason; do
  [[ -z "${pattern}" || "${pattern}" == \#* ]] && continue
  [[ -n "${reason}" ]] || fail "${SKIPS}: ${pattern} gives no reason"
  patterns+=("${pattern}")
  reasons+=("${reason}")
done <"${SKIPS}"
skip_filter="$(IFS=:; echo "${patterns[*]}")"

xml_escape() {
  local s="$1"
  s="${s//&/&amp;}"; s="${s//</&lt;}"; s="${s//>/&gt;}"; s="${s//\"/&quot;}"
  printf '%s' "${s}"
}

CASES="${E2E_WORK}/cases.xml"
: >"${CASES}"
passed=0
failed=0
skipped=0
status=0
matched=()

# Adds one test case: add_case NAME STATUS(run|fail|notrun) [MESSAGE].
add_case() {
  local name message
  name="$(xml_escape "$1")"
  message="$(xml_escape "${3:-}")"
  case "$2" in
    run) echo "	<testcase name=\"${name}\" classname=\"${name}\" status=\"run\"/>" ;;
    fail)
      echo "	<testcase name=\"${name}\" classname=\"${name}\" status=\"fail\">"
      echo "		<failure message=\"${message}\"/>"
      echo "	</testcase>"
      ;;
    notrun)
      echo "	<testcase name=\"${name}\" classname=\"${name}\" status=\"notrun\">"
      echo "		<skipped message=\"${message}\"/>"
      echo "		<system-out>${message}</system-out>"
      echo "	</testcase>"
      ;;
  esac >>"${CASES}"
}

# Runs one program: run_program LABEL PROGRAM [VARIABLE=VALUE...]. LABEL prefixes its tests' names.
run_program() {
  local label="$1" program="$2"
  shift 2
  local exe="${BUILD_DIR}/${program}.exe" xml="${E2E_WORK}/${label}.xml" log="${E2E_WORK}/${label}.log"
  local rc=0 name pattern i

  # The listed tests this program holds, each reported skipped with its line's reason.
  if ! env "$@" timeout -s KILL "${PROGRAM_TIMEOUT}" wine "${exe}" --gtest_list_tests \
    --gtest_filter="${skip_filter}" >"${E2E_WORK}/${label}.list" 2>&1; then
    cat "${E2E_WORK}/${label}.list" >&2
    add_case "${label}${program}" fail "could not list its tests under Wine"
    failed=$((failed + 1))
    return
  fi
  local suite=""
  while IFS= read -r line; do
    line="${line%%#*}"
    line="${line%"${line##*[![:space:]]}"}"
    case "${line}" in
      "" | Running* | Note:*) ;;
      " "*)
        name="${suite}${line#"${line%%[! ]*}"}"
        for i in "${!patterns[@]}"; do
          pattern="${patterns[i]}"
          # shellcheck disable=SC2053 # the pattern is a glob, as GoogleTest's are.
          if [[ "${name}" == ${pattern} ]]; then
            matched[i]=1
            echo "  skipped ${label}${name}: ${reasons[i]}"
            add_case "${label}${name}" notrun "${reasons[i]}"
            skipped=$((skipped + 1))
            break
          fi
        done
        ;;
      *) suite="${line}" ;;
    esac
  done <"${E2E_WORK}/${label}.list"

  env "$@" timeout -s KILL "${PROGRAM_TIMEOUT}" wine "${exe}" --gtest_filter="-${skip_filter}" \
    --gtest_output="xml:$(winepath -w "${xml}")" >"${log}" 2>&1 || rc=$?
  grep -E '^\[  (PASSED|FAILED) +\]|^\[==========\] .* ran' "${log}" | sed "s/^/  ${label}${program}: /" || true

  local counts="0 0"
  if [[ -s "${xml}" ]]; then
    # GoogleTest's XML: a failed test holds <failure>; a test that skipped itself says so.
    counts="$(awk -v label="${label}" -v out="${CASES}" '
      function attribute(line, key,    m) {
        if (match(line, " " key "=\"[^\"]*\"")) return substr(line, RSTART + length(key) + 3, RLENGTH - length(key) - 4)
        return ""
      }
      function end_case() {
        if (name == "") return
        if (fail) { failures++; printf "\t<testcase name=\"%s\" classname=\"%s\" status=\"fail\">\n\t\t<failure message=\"\"/>\n\t</testcase>\n", name, name >> out }
        else if (skip) { skips++; printf "\t<testcase name=\"%s\" classname=\"%s\" status=\"notrun\">\n\t\t<skipped message=\"\"/>\n\t\t<system-out>SKIPPED by the test itself</system-out>\n\t</testcase>\n", name, name >> out }
        else { passes++; printf "\t<testcase name=\"%s\" classname=\"%s\" status=\"run\"/>\n", name, name >> out }
        name = ""
      }
      /<testcase / { end_case(); name = label attribute($0, "classname") "." attribute($0, "name")
                     fail = 0; skip = attribute($0, "result") == "skipped" }
      /<failure/ { fail = 1 }
      /<\/testcase>/ { end_case() }
      END { end_case(); printf "%d %d %d\n", passes, failures, skips }' "${xml}")"
  fi
  local p f s
  read -r p f s <<<"${counts}"
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + ${s:-0}))
  if [[ ! -s "${xml}" ]] || { ((rc != 0)) && ((f == 0)); }; then
    add_case "${label}${program}" fail "ended with status ${rc} without its results"
    failed=$((failed + 1))
  fi
  if ((rc != 0)); then
    echo "--- ${label}${program} under Wine (exit ${rc}): the failures ---" >&2
    # Each failed test's own lines; all the end of the log when the program died in a test.
    awk '/^\[ RUN/ { block = ""; inside = 1 }
         inside { block = block $0 "\n" }
         /^\[       OK/ { inside = 0 }
         /^\[  FAILED  \].*\(/ { printf "%s", block; inside = 0 }
         END { if (inside) printf "%s", block }' "${log}" >&2
    [[ -s "${xml}" ]] || tail -n 40 "${log}" >&2
    status=1
  fi
}

# The drawing tests draw into a real window of Windows' own driver on the Xvfb (SDL's offscreen
# driver needs EGL, which Windows' libepoxy lacks), once as on Linux and once painting every frame
# whole; the texture is found in the sources' assets/.
assets="$(winepath -w "${SOURCE_DIR}/assets")"
run_program "" unit_tests
run_program "" draw_tests SDL_VIDEODRIVER=windows RINKADO_ASSETS="${assets}"
run_program whole_frames. draw_tests SDL_VIDEODRIVER=windows RINKADO_ASSETS="${assets}" RINKADO_DRAW_WHOLE_FRAMES=1

for i in "${!patterns[@]}"; do
  if [[ -z "${matched[i]:-}" ]]; then
    echo "FAIL (${E2E_NAME}): ${patterns[i]} in ${SKIPS} matches no test: remove the line" >&2
    add_case "wine-skips.txt: ${patterns[i]}" fail "matches no test"
    failed=$((failed + 1))
    status=1
  fi
done

{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo "<testsuite name=\"windows\" tests=\"$((passed + failed + skipped))\" failures=\"${failed}\" skipped=\"${skipped}\">"
  cat "${CASES}"
  echo '</testsuite>'
} >"${RESULTS}"
note "${passed} passed, ${failed} failed, ${skipped} skipped under Wine (${RESULTS})"
((failed == 0)) || status=1
# The logs stay for a look when something failed (harness.sh's clean-up reads E2E_OK).
# shellcheck disable=SC2034
((status != 0)) || E2E_OK=1
exit "${status}"
