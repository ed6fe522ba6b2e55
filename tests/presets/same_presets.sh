#!/usr/bin/env bash
# The factory presets written on another machine (the writer and that
# machine's plug-in, under wine or qemu) must be the Linux x86-64 build's
# files byte for byte, and that machine's qvhost must load every x86-64 file
# into its plug-in: one class id text and one state everywhere.
# Usage: same_presets.sh LINUX_PRESETS WRITER QVHOST BUNDLE OUT_DIR PATH_PREFIX EMULATOR...
# PATH_PREFIX is what the emulated programs put before a path ("Z:" under
# wine). Exits 77 (skipped) when the x86-64 build has written no presets.
set -u
linux=$1
writer=$2
qvhost=$3
bundle=$4
out=$5
prefix=$6
shift 6

if [ ! -f "$linux/written.stamp" ]; then
  echo "skipped: no x86-64 presets in $linux"
  exit 77
fi
rm -rf "$out" && mkdir -p "$out"
"$@" "$writer" "$prefix$bundle" "$prefix$out" >"$out.log" 2>&1 || { echo "FAIL the writer"; cat "$out.log"; exit 1; }

status=0
count=0
for preset in "$linux"/*.vstpreset; do
  name=$(basename "$preset")
  count=$((count + 1))
  if cmp "$preset" "$out/$name"; then
    echo "ok $name: $(wc -c <"$preset") bytes, the same on both machines"
  else
    echo "FAIL $name differs between the machines"
    status=1
  fi
  if ! "$@" "$qvhost" preset show "$prefix$preset" "$prefix$bundle" >"$out/show.log" 2>&1 ||
    ! grep -q "(the preset loads)" "$out/show.log"; then
    echo "FAIL the plug-in does not load the x86-64 file $name:"
    cat "$out/show.log"
    status=1
  fi
done
extra=$(cd "$out" && ls -- *.vstpreset | wc -l)
if [ "$extra" -ne "$count" ]; then
  echo "FAIL the writer wrote $extra presets, the x86-64 build $count"
  status=1
fi
exit $status
