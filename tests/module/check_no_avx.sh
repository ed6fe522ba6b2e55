#!/usr/bin/env bash
# Fails if a module holds any VEX-encoded (AVX) instruction: the test build
# that runs the baseline copy of the engine whatever the processor must hold
# the baseline x86-64 code alone.
# Usage: check_no_avx.sh MODULE [objdump]
exec bash "$(dirname "$0")/check_no_instructions.sh" "$1" "AVX instruction" \
  '[[:space:]]v[a-z0-9]+[[:space:]].*%[xy]mm' "${2:-objdump}"
