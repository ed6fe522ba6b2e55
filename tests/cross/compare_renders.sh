#!/usr/bin/env bash
# Runs the golden renders of the Linux x86-64 build natively and of another
# build under its emulator (Windows under wine, aarch64 under qemu), and
# compares the rendered files byte for byte.
# Usage: compare_renders.sh LINUX_TEST OTHER_TEST OUT_DIR OTHER_NAME PATH_PREFIX EMULATOR...
# PATH_PREFIX is put before paths the other build's program is given (Z: under
# wine, empty under qemu). QV_RENDER_FILTER names the tests that render
# (default: the golden processor cases). Exits 77 (skipped) when the Linux
# test program has not been built.
set -u
linux_test=$1
other_test=$2
out=$3
other=$4
prefix=$5
shift 5

if [ ! -x "$linux_test" ]; then
  echo "skipped: no Linux build at $linux_test"
  exit 77
fi
rm -rf "$out" && mkdir -p "$out/linux" "$out/$other"
filter=--gtest_filter=${QV_RENDER_FILTER:-GoldenProcessor.*}
QV_RENDER_DIR="$out/linux" "$linux_test" "$filter" >"$out/linux.log" 2>&1 \
  || { echo "FAIL the Linux renders"; cat "$out/linux.log"; exit 1; }
QV_RENDER_DIR="$prefix$out/$other" "$@" "$other_test" "$filter" >"$out/$other.log" 2>&1 \
  || { echo "FAIL the $other renders"; cat "$out/$other.log"; exit 1; }

status=0
count=0
for render in "$out"/linux/*.f32; do
  name=$(basename "$render")
  count=$((count + 1))
  if cmp -s "$render" "$out/$other/$name"; then
    echo "ok $name: $(wc -c <"$render") bytes, the same on Linux x86-64 and $other"
  else
    echo "FAIL $name differs: $(cmp "$render" "$out/$other/$name" 2>&1 | head -1)"
    status=1
  fi
done
[ "$count" -gt 0 ] || { echo "FAIL no renders written"; status=1; }
exit $status
