#!/usr/bin/env bash
# Cross-compiles the macOS bundle, one universal binary with x86_64 and arm64
# slices, and checks it from its Mach-O headers (it cannot run here):
# build/macos/qv_vibrato_fx.vst3.
# The Linux build comes first: its qvhost writes the moduleinfo.json that the
# macOS bundle carries.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QV_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8

bash scripts/install-deps.sh macos
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target qv_moduleinfo
echo "=== macos ==="
CMAKE_BUILD_PARALLEL_LEVEL=$jobs cmake --workflow --preset macos
