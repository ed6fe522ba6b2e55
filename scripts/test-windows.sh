#!/usr/bin/env bash
# Builds the Windows bundle and its tests with mingw-w64 and runs the tests
# under wine64: build/windows/qv_vibrato_fx.vst3. It carries the Linux
# build's moduleinfo.json, installs its factory presets, and its renders
# are compared with the Linux build's.
exec bash "$(dirname "$0")/test-cross.sh" windows windows
