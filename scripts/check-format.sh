#!/bin/sh
# Fails, naming each place, when a C++ source of the project differs from the layout of
# .clang-format. `scripts/check-format.sh --fix` rewrites the files instead.
# clang-format's output differs between major versions: the check uses the one Debian 12 ships
# (14), which scripts/install-deps.sh installs.
set -eu
cd "$(dirname "$0")/.."
formatter=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1; then formatter=$candidate; break; fi
done
if [ -z "$formatter" ]; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
# Every C++ source and header of the project, wherever it is; the build folders are not ours.
files=$(find src tests tools bench \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
if [ "${1:-}" = "--fix" ]; then
  # shellcheck disable=SC2086
  exec "$formatter" -i $files
fi
# shellcheck disable=SC2086
if ! "$formatter" --dry-run --Werror $files; then
  echo "check-format: the places above differ from .clang-format; scripts/check-format.sh --fix" \
       "lays them out (keep a hand-aligned table with // clang-format off / on)" >&2
  exit 1
fi
