#!/bin/sh
# Packs PNG icons into one Windows .ico, each image kept as PNG (which Windows reads since
# Vista): usage make_ico.sh <out.ico> <png>...; 256 pixels wide at most. The same PNGs give the
# same bytes, so the .exe's icon is made at build time from the committed icons.
set -eu
out=$1
shift

# Writes the number $1 as $2 little-endian bytes.
le() {
  n=$1 i=0
  while [ "$i" -lt "$2" ]; do
    # shellcheck disable=SC2059  # the format is the byte's octal escape
    printf "\\$(printf %03o $((n % 256)))"
    n=$((n / 256)) i=$((i + 1))
  done
}

# A PNG's width or height: the big-endian 32-bit word at byte $2 of its header chunk.
dimension() {
  od -An -tu1 -j "$2" -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'
}

tmp="$out.tmp"
{
  le 0 2
  le 1 2  # an icon, not a cursor
  le $# 2
  offset=$((6 + 16 * $#))
  for png in "$@"; do
    if [ "$(od -An -c -j1 -N3 "$png" | tr -d ' ')" != PNG ]; then
      echo "make_ico.sh: $png is not a PNG file." >&2
      exit 1
    fi
    width=$(dimension "$png" 16)
    height=$(dimension "$png" 20)
    if [ "$width" -gt 256 ] || [ "$height" -gt 256 ]; then
      echo "make_ico.sh: $png is larger than an icon may be (256 pixels)." >&2
      exit 1
    fi
    size=$(wc -c <"$png")
    le $((width % 256)) 1  # 0 stands for 256
    le $((height % 256)) 1
    le 0 2  # no palette
    le 1 2  # planes
    le 32 2 # bits per pixel
    le "$size" 4
    le "$offset" 4
    offset=$((offset + size))
  done
  cat "$@"
} >"$tmp"
mv "$tmp" "$out"
