#!/usr/bin/env bash
# Fails if the module's code holds a fused multiply-add or multiply-subtract,
# scalar or vector: each product must be rounded before it is added.
# Usage: check_no_fused_ops.sh MODULE [objdump]
exec bash "$(dirname "$0")/check_no_instructions.sh" "$1" "fused multiply-add" \
  '[[:space:]](fn?madd|fn?msub|fmla|fmls|bfmla[bt]?|vfn?madd[0-9a-z]*|vfn?msub[0-9a-z]*)[[:space:]]' "${2:-objdump}"
