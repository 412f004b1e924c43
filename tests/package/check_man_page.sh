#!/usr/bin/env bash
# The manual page renders without a single warning from man (groff's complaints included).
set -euo pipefail
page="${1:?usage: check_man_page.sh <manual page>}"
command -v man >/dev/null || { echo "man is missing: run scripts/install-deps.sh (man-db)" >&2; exit 1; }
warnings="$(MANWIDTH=80 man --warnings -l "${page}" 2>&1 >/dev/null)"
if [[ -n "${warnings}" ]]; then
  echo "FAIL: man warns about ${page}:" >&2
  echo "${warnings}" >&2
  exit 1
fi
# It says something: an empty page would render silently too.
rendered="$(MANWIDTH=80 man -l "${page}" 2>/dev/null)"
grep -q "EXIT STATUS" <<<"${rendered}" ||
  { echo "FAIL: ${page} renders without its EXIT STATUS section" >&2; exit 1; }
# --help ends by naming this page; the page names --help back.
sed -n '/^SEE ALSO/,$p' <<<"${rendered}" | grep -q -- "rinkado --help" ||
  { echo "FAIL: ${page} has no SEE ALSO naming rinkado --help" >&2; exit 1; }
echo "man page renders without warnings"
