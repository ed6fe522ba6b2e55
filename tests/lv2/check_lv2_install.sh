#!/usr/bin/env bash
# cmake --install (component plugin) puts the LV2 bundle where hosts look,
# <prefix>/lib/lv2/qv_vibrato_fx.lv2/, whole: its Turtle files as built and a
# module with the same single export; lv2ls finds the plug-in there and
# lv2_validate still passes on the installed files.
# Usage: check_lv2_install.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
uri=https://www.kelvidor.example/lv2/qv_vibrato_fx
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cmake --install "$build" --prefix "$work/prefix" --component plugin >"$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; exit 1; }
installed=$work/prefix/lib/lv2/qv_vibrato_fx.lv2
[ -d "$installed" ] || { echo "FAIL: nothing at $installed" >&2; exit 1; }
diff -r -x '*.so' "$build/qv_vibrato_fx.lv2" "$installed" || fail "installed Turtle files differ from the built ones"
[ -f "$installed/qv_vibrato_fx.so" ] || fail "no module in $installed"
exports=$(nm -D --defined-only "$installed/qv_vibrato_fx.so" | awk '{print $3}' | tr '\n' ' ')
[ "$exports" = "lv2_descriptor " ] || fail "installed module exports [$exports]"
if command -v lv2ls >/dev/null; then
  found=$(LV2_PATH=$work/prefix/lib/lv2 lv2ls)
  echo "lv2ls with LV2_PATH=<prefix>/lib/lv2: $found"
  [ "$found" = "$uri" ] || fail "lv2ls found [$found]"
fi
if command -v lv2_validate >/dev/null; then
  lv2_validate "$installed"/*.ttl 2>&1 | grep -q '^Found 0 errors' || fail "lv2_validate on the installed bundle"
fi
[ $status -eq 0 ] && echo "ok: installed at <prefix>/lib/lv2/qv_vibrato_fx.lv2 ($(ls "$installed" | wc -l) files)"
exit $status
