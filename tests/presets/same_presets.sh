#!/usr/bin/env bash
# The factory presets written on Windows (the writer and the DLL, under wine)
# must be the Linux build's files byte for byte, and the Windows qvhost must
# load every Linux file into the Windows DLL: one class id text everywhere.
# Usage: same_presets.sh LINUX_PRESETS WRITER.exe QVHOST.exe BUNDLE OUT_DIR EMULATOR...
# Exits 77 (skipped) when the Linux build has written no presets.
set -u
linux=$1
writer=$2
qvhost=$3
bundle=$4
out=$5
shift 5

if [ ! -f "$linux/written.stamp" ]; then
  echo "skipped: no Linux presets in $linux"
  exit 77
fi
rm -rf "$out" && mkdir -p "$out"
"$@" "$writer" "Z:$bundle" "Z:$out" >"$out.log" 2>&1 || { echo "FAIL the Windows writer"; cat "$out.log"; exit 1; }

status=0
count=0
for preset in "$linux"/*.vstpreset; do
  name=$(basename "$preset")
  count=$((count + 1))
  if cmp "$preset" "$out/$name"; then
    echo "ok $name: $(wc -c <"$preset") bytes, the same from Linux and Windows"
  else
    echo "FAIL $name differs between Linux and Windows"
    status=1
  fi
  if ! "$@" "$qvhost" preset show "Z:$preset" "Z:$bundle" >"$out/show.log" 2>&1 ||
    ! grep -q "(the preset loads)" "$out/show.log"; then
    echo "FAIL the Windows plug-in does not load the Linux file $name:"
    cat "$out/show.log"
    status=1
  fi
done
extra=$(cd "$out" && ls -- *.vstpreset | wc -l)
if [ "$extra" -ne "$count" ]; then
  echo "FAIL Windows wrote $extra presets, Linux $count"
  status=1
fi
exit $status
