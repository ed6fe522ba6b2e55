#!/usr/bin/env bash
# The common run of the cross-platform test scripts: installs the named group
# of dependencies, builds what the cross builds take from the Linux build
# (the qv_cross_inputs target), then runs the workflow of each preset.
# Usage: scripts/test-cross.sh GROUP PRESET...
set -euo pipefail
cd "$(dirname "$0")/.."
group=$1
shift
jobs=${QV_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8

bash scripts/install-deps.sh "$group"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target qv_cross_inputs
for preset in "$@"; do
  echo "=== $preset ==="
  CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs cmake --workflow --preset "$preset"
done
