#!/usr/bin/env bash
# Fails on any dynamic export or needed library of the module beyond its own.
# Usage: check_exports_linux.sh MODULE.so [sanitizer] [nm] [readelf] [EXPORT...]
# The exports default to the VST 3 module's.
set -u
module=$1
allow_sanitizer=${2:-}
nm=${3:-nm}
readelf=${4:-readelf}
shift $(($# < 4 ? $# : 4))
expected_exports=${*:-GetPluginFactory ModuleEntry ModuleExit TCharToD}
status=0

exports=$("$nm" -D --defined-only "$module" | awk '{print $3}' | sed 's/@.*//' | sort | tr '\n' ' ' | sed 's/ $//')
want=$(echo "$expected_exports" | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$exports" != "$want" ]; then
  echo "FAIL exports: got [$exports], want [$want]"
  status=1
else
  echo "ok exports: $exports"
fi

needed=$("$readelf" -d "$module" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | sort | tr '\n' ' ' | sed 's/ $//')
for lib in $needed; do
  case "$lib" in
    libc.so.6|libm.so.6) ;;
    libasan.so*|libubsan.so*|libtsan.so*|libstdc++.so*|libgcc_s.so*)
      # Sanitizer builds link their runtime (and through it the C++ runtime).
      if [ "$allow_sanitizer" != "sanitizer" ]; then echo "FAIL needs $lib"; status=1; fi ;;
    *) echo "FAIL needs $lib"; status=1 ;;
  esac
done
[ $status -eq 0 ] && echo "ok needed: $needed"
exit $status
