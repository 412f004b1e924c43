#!/usr/bin/env bash
# The soak tool refuses arguments it cannot take wholly (exit 2, one line and the usage), so a
# typo in a CI command cannot run zero events and report ok.
#   bad_arguments.sh <path to soak>
set -u
soak="$1"
failures=0

expect_refused() {
  local out err code
  out=$(mktemp) err=$(mktemp)
  "$soak" "$@" >"$out" 2>"$err"
  code=$?
  if [ "$code" -ne 2 ] || [ -s "$out" ] || [ "$(wc -l <"$err")" -ne 2 ] ||
     ! grep -q '^usage: soak' "$err"; then
    echo "FAIL: soak $* gave exit $code, stdout '$(cat "$out")', stderr '$(cat "$err")'"
    failures=$((failures + 1))
  fi
  rm -f "$out" "$err"
}

expect_refused --events abc
expect_refused --seed abc
expect_refused --events 12x
expect_refused --events ''
expect_refused --events -5
expect_refused --events 0
expect_refused --events 99999999999999999999
expect_refused --seed -1
expect_refused --seed 18446744073709551616
expect_refused --events
expect_refused --events 10 --seed
expect_refused --event 10

# Values at the edge of the ranges still run.
if ! "$soak" --events 1 --seed 18446744073709551615 >/dev/null; then
  echo "FAIL: soak --events 1 --seed 18446744073709551615 did not run"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "soak arguments: all cases refused as expected"
exit $(( failures > 0 ))
