#!/usr/bin/env bash
# Cross-builds the Linux aarch64 bundle and its tests with Debian's aarch64
# g++ and runs the tests under qemu-aarch64: build/linux-aarch64/qv_vibrato_fx.vst3.
# Then the same with clang (build/linux-aarch64-clang), the compiler of the
# macOS arm64 slice. The tests compare the two machines' renders and presets
# with the x86-64 Linux build's and load the bundle that holds both.
exec bash "$(dirname "$0")/test-cross.sh" aarch64 linux-aarch64 linux-aarch64-clang
