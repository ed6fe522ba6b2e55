#!/usr/bin/env bash
# Checks the ad-hoc code signature of a thin Mach-O binary: LC_CODE_SIGNATURE
# points at a signature blob whose code directory is ad hoc, covers the file
# up to the signature, and holds the SHA-256 of every page as the file is now
# (so nothing has changed the binary after the linker signed it).
# Usage: check_code_signature.sh THIN_BINARY [llvm-objdump]
set -u
export LC_ALL=C
binary=$1
objdump=${2:-llvm-objdump}
fail() { echo "FAIL $*"; exit 1; }

command=$("$objdump" --macho --private-headers "$binary" | grep -A3 'cmd LC_CODE_SIGNATURE') \
  || fail "no LC_CODE_SIGNATURE in $binary"
dataoff=$(awk '$1 == "dataoff" {print $2}' <<<"$command")
datasize=$(awk '$1 == "datasize" {print $2}' <<<"$command")
[ -n "$dataoff" ] && [ -n "$datasize" ] || fail "cannot read LC_CODE_SIGNATURE: $command"
size=$(stat -c %s "$binary")
[ $((dataoff + datasize)) -le "$size" ] || fail "signature [$dataoff, +$datasize) runs past the file's $size bytes"

hex() { od -An -tx1 -v -j "$1" -N "$2" "$binary" | tr -d ' \n'; }
be32() { echo $((16#$(hex "$1" 4))); }
u8() { echo $((16#$(hex "$1" 1))); }

[ "$(hex "$dataoff" 4)" = fade0cc0 ] || fail "no embedded signature blob at $dataoff"
count=$(be32 $((dataoff + 8)))
cd=""
for ((i = 0; i < count; i++)); do
  entry=$((dataoff + 12 + 8 * i))
  if [ "$(be32 "$entry")" -eq 0 ]; then cd=$((dataoff + $(be32 $((entry + 4))))); fi
done
[ -n "$cd" ] || fail "no code directory among $count blobs"
[ "$(hex "$cd" 4)" = fade0c02 ] || fail "code directory magic is $(hex "$cd" 4)"

flags=$(be32 $((cd + 12)))
hash_offset=$(be32 $((cd + 16)))
ident_offset=$(be32 $((cd + 20)))
code_slots=$(be32 $((cd + 28)))
code_limit=$(be32 $((cd + 32)))
hash_size=$(u8 $((cd + 36)))
hash_type=$(u8 $((cd + 37)))
page=$((1 << $(u8 $((cd + 39)))))
identifier=$(dd if="$binary" bs=1 skip=$((cd + ident_offset)) count=256 status=none | tr '\0' '\n' | head -1)

((flags & 0x2)) || fail "not ad hoc: code directory flags 0x$(printf %x "$flags")"
[ "$hash_type" -eq 2 ] && [ "$hash_size" -eq 32 ] || fail "hashes are type $hash_type of $hash_size bytes, want SHA-256"
[ "$code_limit" -eq "$dataoff" ] || fail "signed code ends at $code_limit, the signature starts at $dataoff"
[ "$code_slots" -eq $(((code_limit + page - 1) / page)) ] || fail "$code_slots page hashes for $code_limit bytes"

for ((i = 0; i < code_slots; i++)); do
  length=$((code_limit - i * page < page ? code_limit - i * page : page))
  got=$(dd if="$binary" bs="$page" skip="$i" count=1 status=none | head -c "$length" | sha256sum | cut -d' ' -f1)
  want=$(hex $((cd + hash_offset + i * 32)) 32)
  [ "$got" = "$want" ] || fail "page $i hashes to $got, the signature says $want"
done
echo "ok: ad-hoc signature (flags 0x$(printf %x "$flags"), identifier $identifier), $code_slots pages of $page bytes match"
