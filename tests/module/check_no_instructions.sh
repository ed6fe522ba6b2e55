#!/usr/bin/env bash
# Fails if the disassembly of a module holds an instruction that matches an
# extended regular expression, or holds no code at all.
# Usage: check_no_instructions.sh MODULE WHAT REGEX [objdump]
#   WHAT names the instructions in the messages ("fused multiply-add").
set -u
export LC_ALL=C
module=$1
what=$2
pattern=$3
objdump=${4:-objdump}

code=$("$objdump" -d "$module") || { echo "FAIL cannot disassemble $module"; exit 1; }
[ "$(grep -c . <<<"$code")" -gt 100 ] || { echo "FAIL no code found in $module"; exit 1; }
found=$(grep -Ei "$pattern" <<<"$code")
if [ -n "$found" ]; then
  echo "FAIL $what in $module:"
  head -20 <<<"$found"
  exit 1
fi
echo "ok: no $what in $(grep -c . <<<"$code") lines of code"
