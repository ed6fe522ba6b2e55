#!/usr/bin/env bash
# Cross-builds the Linux aarch64 bundle and its tests with Debian's aarch64
# g++ and runs the tests under qemu-aarch64: build/linux-aarch64/qv_vibrato_fx.vst3.
# Then the same with clang (build/linux-aarch64-clang), the compiler of the
# macOS arm64 slice.
# The x86-64 Linux bundle, its qvhost and its golden renders are built too,
# for the tests that compare the two machines' renders and load the bundle
# that holds both.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QV_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8

bash scripts/install-deps.sh aarch64
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target qv_vibrato_fx qvhost test_golden_processor
for preset in linux-aarch64 linux-aarch64-clang; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
