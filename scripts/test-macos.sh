#!/usr/bin/env bash
# Cross-compiles the macOS bundle, one universal binary with x86_64 and arm64
# slices, and checks it from its Mach-O headers (it cannot run here):
# build/macos/qv_vibrato_fx.vst3. It carries the moduleinfo.json the Linux
# build's qvhost writes.
exec bash "$(dirname "$0")/test-cross.sh" macos macos
