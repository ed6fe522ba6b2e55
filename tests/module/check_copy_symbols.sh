#!/usr/bin/env bash
# Fails if the AVX2 copy of the block loop defines a symbol the rest of the
# module could link to, other than its entry plugin_process_avx2 and what
# sits in its own namespace qv_isa_avx2: an inline function left out of line
# there, under a name the baseline code shares, could hand AVX2 instructions
# to a processor without them.
# Usage: check_copy_symbols.sh OBJECT [nm]
set -u
export LC_ALL=C
object=$1
nm=${2:-nm}

symbols=$("$nm" -C --defined-only -g "$object") || { echo "FAIL cannot read $object"; exit 1; }
grep -q 'plugin_process_avx2' <<<"$symbols" || { echo "FAIL no plugin_process_avx2 in $object"; exit 1; }
shared=$(awk 'NF >= 3 { $1 = ""; $2 = ""; sub(/^  /, ""); print }' <<<"$symbols" |
  grep -v -e '^plugin_process_avx2(' -e 'qv_isa_avx2::')
if [ -n "$shared" ]; then
  echo "FAIL the AVX2 copy defines symbols the baseline may share:"
  head -20 <<<"$shared"
  exit 1
fi
echo "ok: the AVX2 copy defines only its entry and its own namespace"
