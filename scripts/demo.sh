#!/usr/bin/env bash
# Renders a demo through the freshly built bundle: a short test tune made by
# qvhost itself (free to use), played through the vibrato at Rate 5 Hz and
# Amount 1 semitone, and the measured pitch curve of a 1 kHz tone as SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QV_BUILD_DIR:-build/linux}
bundle=$build/qv_vibrato_fx.vst3
qvhost=$build/host/qvhost
out=$build/demo

if [ ! -x "$qvhost" ] || [ ! -d "$bundle" ]; then
  echo "demo: build first (cmake --preset linux && cmake --build build/linux)" >&2
  exit 1
fi
mkdir -p "$out"
"$qvhost" generate "$out/tune.wav" >/dev/null
"$qvhost" render "$bundle" "$out/tune.wav" "$out/tune-vibrato.wav" --set Rate=5 --set Amount=1 --quiet
"$qvhost" plot "$bundle" --set Rate=5 --set Amount=1 -o "$out/pitch.svg" >/dev/null
echo "demo input:   $(pwd)/$out/tune.wav"
echo "demo output:  $(pwd)/$out/tune-vibrato.wav (Rate 5 Hz, Amount 1 semitone)"
echo "pitch plot:   $(pwd)/$out/pitch.svg"
