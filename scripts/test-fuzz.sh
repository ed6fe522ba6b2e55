#!/usr/bin/env bash
# The fuzz stage of the tests: every target for about 30 s (QV_FUZZ_SECONDS),
# failing on any finding. scripts/fuzz.sh runs them longer.
set -euo pipefail
cd "$(dirname "$0")/.."
export QV_FUZZ_SECONDS=${QV_FUZZ_SECONDS:-30}
exec bash scripts/fuzz.sh "$@"
