#!/usr/bin/env bash
# Sums up `make test`: for each stage, its tests passed, failed and skipped (from the JUnit file
# its ctest wrote), each skipped test with the reason it printed, and the stages that failed; the
# last line totals them. Exits 1 when a stage failed or recorded no results.
#   scripts/test-summary.sh [--failed "STAGE..."] STAGE=RESULTS.xml...
set -euo pipefail

failed=""
if [[ "${1:-}" == --failed ]]; then
  failed="${2:-}"
  shift 2
fi

# Reads one ctest JUnit file: "counts PASSED FAILED SKIPPED", then "skip NAME<TAB>REASON" for each
# skipped test (the first line of its output that says SKIPPED, else its last line).
read_results() {
  awk '
    function unescape(s) {
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
      gsub(/&amp;/, "\\&", s)
      return s
    }
    function attribute(line, key,    m) {
      if (match(line, key "=\"[^\"]*\"")) return substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 3)
      return ""
    }
    function end_case() {
      if (name == "") return
      if (status == "run") passed++
      else if (skipped) { skips++; list[skips] = unescape(name) "\t" (reason != "" ? reason : last) }
      else failures++
      name = ""
    }
    /<testcase / { end_case(); name = attribute($0, "name"); status = attribute($0, "status")
                   skipped = 0; reason = ""; last = ""; inside = 0 }
    /<skipped/ { skipped = 1 }
    {
      line = $0
      if (line ~ /<system-out>/) { inside = 1; sub(/.*<system-out>/, "", line) }
      if (inside) {
        closing = line ~ /<\/system-out>/
        sub(/<\/system-out>.*/, "", line)
        line = unescape(line)
        if (line != "") { last = line; if (reason == "" && line ~ /SKIPPED/) reason = line }
        if (closing) inside = 0
      }
    }
    /<\/testcase>/ { end_case() }
    END {
      end_case()
      printf "counts %d %d %d\n", passed, failures, skips
      for (i = 1; i <= skips; i++) print "skip " list[i]
    }' "$1"
}

total_passed=0
total_failed=0
total_skipped=0
status=0
for entry in "$@"; do
  stage="${entry%%=*}"
  results="${entry#*=}"
  if [[ ! -s "${results}" ]]; then
    echo "${stage}: no test results (${results}): the stage stopped before its tests"
    [[ " ${failed} " == *" ${stage} "* ]] || failed="${failed} ${stage}"
    continue
  fi
  while IFS= read -r line; do
    case "${line}" in
      counts\ *)
        read -r _ passed failures skips <<<"${line}"
        echo "${stage}: ${passed} passed, ${failures} failed, ${skips} skipped"
        total_passed=$((total_passed + passed))
        total_failed=$((total_failed + failures))
        total_skipped=$((total_skipped + skips))
        ;;
      skip\ *)
        line="${line#skip }"
        echo "  skipped ${line%%$'\t'*}: ${line#*$'\t'}"
        ;;
    esac
  done < <(read_results "${results}")
done
if [[ -n "${failed// /}" ]]; then
  echo "failed stages:${failed}"
  status=1
fi
((total_failed == 0)) || status=1
echo "total: ${total_passed} passed, ${total_failed} failed, ${total_skipped} skipped"
exit "${status}"
