#!/usr/bin/env bash
# Runs every test: the Linux build, the sanitizer builds, and the other
# platforms' bundles. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each build is a workflow preset (configure, build, test); QV_WERROR=ON in
# the environment makes every warning an error.
jobs=${QV_JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs

bash scripts/install-deps.sh all

for preset in linux asan tsan; do
  echo "=== $preset ==="
  cmake --workflow --preset "$preset"
done
bash scripts/test-fuzz.sh
for extra in scripts/test-windows.sh scripts/test-linux-aarch64.sh scripts/test-macos.sh; do
  if [ -f "$extra" ]; then bash "$extra"; fi
done
# The release archives from the builds above, each as a user unpacks it (the
# Windows one run under wine, the aarch64 one under qemu).
echo "=== release ==="
bash scripts/release.sh
cached() { sed -n "s/^$2:[A-Z]*=//p" "build/$1/CMakeCache.txt"; }
version=$(cached linux CMAKE_PROJECT_VERSION)
for platform in $(bash scripts/release.sh --list); do
  case "$platform" in
    windows-*) run="env WINEPREFIX=$PWD/build/windows/wine WINEDEBUG=-all $(cached windows QV_WINE64)" ;;
    linux-aarch64) run="$(cached linux-aarch64 QV_QEMU_AARCH64) -L /" ;;
    *) run= ;;
  esac
  QV_RUN=$run bash tests/release/check_archive.sh build/release "$platform" "$version"
done
# The README on a pristine Debian 12 root.
bash scripts/test-fresh-debian.sh
echo "=== all tests passed ==="
