#!/usr/bin/env bash
# A damaged or oversized table texture ends the game with one sentence and exit 1, within an
# address-space limit far below what the file claims: the claim is refused, not allocated.
source "$(dirname "$0")/harness.sh"
e2e_init "${1:-}"
start_xvfb
unset SDL_VIDEODRIVER

# Files a few dozen bytes long, written out byte for byte (checksums worked out once).
SIGNATURE='\x89PNG\r\n\x1a\n'
# Image data of ten zero bytes, then the end chunk.
TAIL='\x00\x00\x00\x0bIDAT\x78\x9c\x63\x60\x80\x01\x00\x00\x0a\x00\x01\x7f\x80\x74\x5e'
TAIL+='\x00\x00\x00\x00IEND\xae\x42\x60\x82'
# Header chunks: RGBA, 8 bits, of the size named.
IHDR_1x1='\x00\x00\x00\x0dIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89'
IHDR_16384='\x00\x00\x00\x0dIHDR\x00\x00\x40\x00\x00\x00\x40\x00\x08\x06\x00\x00\x00\xa9\xc8\x10\x84'
IHDR_4096='\x00\x00\x00\x0dIHDR\x00\x00\x10\x00\x00\x00\x10\x00\x08\x06\x00\x00\x00\xf2\xa3\x24\x17'

# name | bytes | words the sentence must hold
cases=(
  "text_chunk_claiming_2GB|${SIGNATURE}${IHDR_1x1}"'\x7f\xff\xff\xfftEXt'"|corrupt or truncated"
  "header_claiming_16384x16384|${SIGNATURE}${IHDR_16384}${TAIL}|16384 x 16384 pixels, too large"
  "header_claiming_4096x4096_in_68_bytes|${SIGNATURE}${IHDR_4096}${TAIL}|corrupt or truncated"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r name bytes words <<<"${entry}"
  dir="${E2E_WORK}/${name}"
  mkdir -p "${dir}"
  printf "${bytes}" >"${dir}/stone.png"
  out="${dir}/out" err="${dir}/err"
  code=0
  # 1.2 GB of address space: the game runs in far less, and each file claims more.
  (ulimit -v 1200000 && RINKADO_ASSETS="${dir}" exec timeout 20 "${GAME_EXE}") \
    >"${out}" 2>"${err}" || code=$?
  ((code != 124)) || fail "${name}: still running after 20 s"
  ((code == 1)) || fail "${name}: exit code ${code}, expected 1; stderr: $(head -c 300 "${err}")"
  [[ ! -s "${out}" ]] || fail "${name}: wrote to stdout: $(head -c 200 "${out}")"
  (($(grep -c '^rinkado:' "${err}") == 1)) || fail "${name}: expected one 'rinkado:' line, got: $(cat "${err}")"
  tail -n 1 "${err}" | grep -Eq '^rinkado: .+\.$' || fail "${name}: last line is not one sentence: $(tail -n 1 "${err}")"
  grep -q "${words}" "${err}" || fail "${name}: the sentence does not say '${words}': $(cat "${err}")"
  note "${name}: exit 1, '$(tail -n 1 "${err}")'"
done
pass
