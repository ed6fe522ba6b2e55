#!/usr/bin/env bash
# Installs what is missing, builds the plug-in bundle and the command-line
# host, and renders a demo through the freshly built bundle.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QV_JOBS:-$(nproc)}

bash scripts/install-deps.sh build
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
echo "bundle: $(pwd)/build/linux/qv_vibrato_fx.vst3"
bash scripts/demo.sh
