#!/usr/bin/env bash
# Checks the Windows module from its PE headers: a PE32+ x86-64 DLL that
# exports GetPluginFactory and DllMain only, imports from KERNEL32 and the C
# runtime only, and yields the state lock's spin through KERNEL32's
# SwitchToThread rather than a statically linked pthread yield.
# Usage: check_exports_windows.sh MODULE.vst3 [objdump] [nm]
set -u
export LC_ALL=C
module=$1
objdump=${2:-x86_64-w64-mingw32-objdump}
nm=${3:-x86_64-w64-mingw32-nm}
status=0
fail() { echo "FAIL $*"; status=1; }

headers=$("$objdump" -f -p "$module") || { echo "FAIL cannot read $module"; exit 1; }

grep -q 'file format pei-x86-64' <<<"$headers" || fail "not a PE image for x86-64"
grep -Eq '^Magic[[:space:]]+020b' <<<"$headers" || fail "not PE32+"
sed -n '/^Characteristics/,/^$/p' <<<"$headers" | grep -qw DLL || fail "not a DLL"

exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" \
  | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$exports" != "DllMain GetPluginFactory" ]; then
  fail "exports: got [$exports], want [DllMain GetPluginFactory]"
else
  echo "ok exports: $exports"
fi

dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | sort -f | tr '\n' ' ' | sed 's/ $//')
for dll in $dlls; do
  case "${dll,,}" in
    kernel32.dll|msvcrt.dll|ucrtbase.dll|api-ms-win-crt-*.dll) ;;
    *) fail "imports from $dll" ;;
  esac
done
echo "imports from: $dlls"

kernel32=$(sed -n '/DLL Name: KERNEL32.dll/I,/^$/p' <<<"$headers" | awk 'NF >= 3 {print $3}')
grep -qx SwitchToThread <<<"$kernel32" || fail "SwitchToThread is not imported from KERNEL32"

# With symbols present, no pthread yield may have been linked in.
if symbols=$("$nm" "$module" 2>/dev/null) && [ -n "$symbols" ]; then
  grep -Eq '[[:space:]]T[[:space:]]+sched_yield$' <<<"$symbols" && fail "a static sched_yield is linked in"
fi

[ $status -eq 0 ] && echo "ok: PE32+ x86-64 DLL"
exit $status
