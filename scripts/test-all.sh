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
# Every stage script must be there: a missing one fails the run rather than
# passing it by leaving its platform out.
for extra in scripts/test-windows.sh scripts/test-linux-aarch64.sh scripts/test-macos.sh; do
  bash "$extra"
done
# What users download, from the builds above, each piece as a user meets it.
echo "=== release ==="
bash scripts/test-release.sh
# The README on a pristine Debian 12 root.
bash scripts/test-fresh-debian.sh
echo "=== all tests passed ==="
