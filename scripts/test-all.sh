#!/usr/bin/env bash
# Runs every test: the Linux build, the sanitizer builds, and the other
# platforms' bundles. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QV_JOBS:-$(nproc)}

bash scripts/install-deps.sh all

run_preset() {
  local preset=$1
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
}

run_preset linux
run_preset asan
run_preset tsan
for extra in scripts/test-windows.sh scripts/test-linux-aarch64.sh scripts/test-macos.sh; do
  if [ -f "$extra" ]; then bash "$extra"; fi
done
# The release archives from the builds above, each as a user unpacks it (the
# Windows one run under wine).
echo "=== release ==="
bash scripts/release.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/linux/CMakeCache.txt)
wine="env WINEPREFIX=$PWD/build/windows/wine WINEDEBUG=-all $(sed -n 's/^QV_WINE64:FILEPATH=//p' build/windows/CMakeCache.txt)"
for platform in $(bash scripts/release.sh --list); do
  case "$platform" in windows-*) run=$wine ;; *) run= ;; esac
  QV_RUN=$run bash tests/release/check_archive.sh build/release "$platform" "$version"
done
# The README on a pristine Debian 12 root.
bash scripts/test-fresh-debian.sh
echo "=== all tests passed ==="
