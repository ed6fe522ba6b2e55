#!/usr/bin/env bash
# Runs the golden renders of the Linux build natively and of the Windows build
# under wine, and compares the rendered files byte for byte.
# Usage: compare_renders.sh LINUX_TEST WINDOWS_TEST.exe OUT_DIR EMULATOR...
# Exits 77 (skipped) when the Linux test program has not been built.
set -u
linux_test=$1
windows_test=$2
out=$3
shift 3

if [ ! -x "$linux_test" ]; then
  echo "skipped: no Linux build at $linux_test"
  exit 77
fi
rm -rf "$out" && mkdir -p "$out/linux" "$out/windows"
filter=--gtest_filter='GoldenProcessor.*'
QV_RENDER_DIR="$out/linux" "$linux_test" "$filter" >"$out/linux.log" 2>&1 \
  || { echo "FAIL the Linux renders"; cat "$out/linux.log"; exit 1; }
QV_RENDER_DIR="Z:$out/windows" "$@" "$windows_test" "$filter" >"$out/windows.log" 2>&1 \
  || { echo "FAIL the Windows renders"; cat "$out/windows.log"; exit 1; }

status=0
count=0
for render in "$out"/linux/*.f32; do
  name=$(basename "$render")
  count=$((count + 1))
  if cmp -s "$render" "$out/windows/$name"; then
    echo "ok $name: $(wc -c <"$render") bytes, the same on Linux and Windows"
  else
    echo "FAIL $name differs: $(cmp "$render" "$out/windows/$name" 2>&1 | head -1)"
    status=1
  fi
done
[ "$count" -gt 0 ] || { echo "FAIL no renders written"; status=1; }
exit $status
