#!/usr/bin/env bash
# Fails if the module's code holds a fused multiply-add or multiply-subtract,
# scalar or vector: each product must be rounded before it is added.
# Usage: check_no_fused_ops.sh MODULE [objdump]
set -u
export LC_ALL=C
module=$1
objdump=${2:-objdump}

code=$("$objdump" -d "$module") || { echo "FAIL cannot disassemble $module"; exit 1; }
[ "$(grep -c . <<<"$code")" -gt 100 ] || { echo "FAIL no code found in $module"; exit 1; }
fused=$(grep -Ei '[[:space:]](fn?madd|fn?msub|fmla|fmls|bfmla[bt]?|vfn?madd[0-9a-z]*|vfn?msub[0-9a-z]*)[[:space:]]' <<<"$code")
if [ -n "$fused" ]; then
  echo "FAIL fused multiply-add in $module:"
  head -20 <<<"$fused"
  exit 1
fi
echo "ok: no fused multiply-add in $(grep -c . <<<"$code") lines of code"
