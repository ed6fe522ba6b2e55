#!/usr/bin/env bash
# Builds the Windows bundle and its tests with mingw-w64 and runs the tests
# under wine64: build/windows/qv_vibrato_fx.vst3. The Linux bundle and its
# golden renders are built too, for the test that compares the two platforms,
# its moduleinfo.json, which the Windows bundle carries, and its factory
# presets, which the Windows build installs and compares with its own.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QV_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8

bash scripts/install-deps.sh windows
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target qv_vibrato_fx test_golden_processor qv_moduleinfo qv_factory_preset_files
echo "=== windows ==="
CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs cmake --workflow --preset windows
