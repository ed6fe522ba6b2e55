#!/usr/bin/env bash
# Cross-compiles the macOS bundle, one universal binary with x86_64 and arm64
# slices, and checks it from its Mach-O headers (it cannot run here):
# build/macos/qv_vibrato_fx.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QV_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8

bash scripts/install-deps.sh macos
echo "=== macos ==="
CMAKE_BUILD_PARALLEL_LEVEL=$jobs cmake --workflow --preset macos
