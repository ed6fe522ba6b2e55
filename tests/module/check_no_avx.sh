#!/usr/bin/env bash
# Fails if a module holds any VEX-encoded (AVX) instruction: the test build
# that runs the baseline copy of the engine whatever the processor must hold
# the baseline x86-64 code alone.
# Usage: check_no_avx.sh MODULE [objdump]
set -u
export LC_ALL=C
module=$1
objdump=${2:-objdump}

code=$("$objdump" -d "$module") || { echo "FAIL cannot disassemble $module"; exit 1; }
[ "$(grep -c . <<<"$code")" -gt 100 ] || { echo "FAIL no code found in $module"; exit 1; }
vex=$(grep -E '[[:space:]]v[a-z0-9]+[[:space:]].*%[xy]mm' <<<"$code")
if [ -n "$vex" ]; then
  echo "FAIL AVX instructions in $module:"
  head -10 <<<"$vex"
  exit 1
fi
echo "ok: no AVX instruction in $(grep -c . <<<"$code") lines of code"
