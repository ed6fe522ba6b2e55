#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, from Debian's packages
# (and one npm package for the macOS headers). Runs as root, or through sudo.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  # build and unit tests
  cmake ninja-build g++ clang lld libgtest-dev libgmock-dev libbenchmark-dev binutils
  # the command-line host
  libsndfile1-dev libcli11-dev
)
case "${1:-all}" in
  all)
    packages+=(
      # Windows cross-build, run under wine
      g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
      # macOS cross-build: headers come from npm (node and npm below)
      llvm
      # a real host that scans the bundle
      ardour
      # benchmark peers
      tap-plugins ladspa-sdk ffmpeg
    ) ;;
  build) ;;
  *) echo "usage: $0 [all|build]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The machine may bring its own node and npm; Debian's only where none is.
if [ "${1:-all}" = all ] && ! command -v npm >/dev/null 2>&1; then missing+=(nodejs npm); fi
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
