#!/usr/bin/env bash
# The release stage: packs everything users download from the builds that
# are there (scripts/release.sh --no-build) and checks each piece as a user
# meets it: every archive unpacked and run (the Windows one under wine, the
# aarch64 one under qemu) and packed again under two umasks to the same
# bytes; lintian on the Debian packages, which are then installed, used and
# purged in a pristine Debian 12 root; the Windows installer run, checked
# and uninstalled under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
cached() { sed -n "s/^$2:[A-Z]*=//p" "build/$1/CMakeCache.txt"; }
version=$(cached linux CMAKE_PROJECT_VERSION)
wine=$(cached windows QV_WINE64)

bash scripts/release.sh --no-build
for platform in $(bash scripts/release.sh --list); do
  case "$platform" in
    windows-*) run="env WINEPREFIX=$PWD/build/windows/wine WINEDEBUG=-all $wine"; preset=windows ;;
    linux-aarch64) run="$(cached linux-aarch64 QV_QEMU_AARCH64) -L /"; preset=linux-aarch64 ;;
    linux-x86_64) run=; preset=linux ;;
    *) run=; preset=$platform ;;
  esac
  QV_RUN=$run bash tests/release/check_archive.sh build/release "$platform" "$version"
  bash tests/release/check_reproducible.sh "$PWD" "build/$preset" "$platform"
done

echo "=== lintian ==="
lintian --fail-on error --display-info build/release/*.deb
for deb in build/release/*.deb; do
  echo "--- dpkg -c $(basename "$deb")"
  dpkg -c "$deb"
done

echo "=== the Windows installer under wine ==="
bash tests/release/check_installer.sh "build/release/qv_vibrato_fx-$version-windows-x86_64-setup.exe" "$wine" \
  "$(find build/linux/factory-presets -name '*.vstpreset' | wc -l)"

bash scripts/test-fresh-debian.sh --packages build/release
