#!/usr/bin/env bash
# The install as a user meets it, in scratch folders:
# - cmake --install into an empty prefix gives the bundle under lib/vst3 and
#   qvhost under bin, stripped (when STRIPPED=1) with their debug information
#   in separate files that the binaries link to;
# - scripts/install.sh --user puts a bundle that qvhost checks into ~/.vst3
#   and the LV2 bundle that lv2ls finds into ~/.lv2, installs again over itself, and --uninstall leaves the home folder
#   exactly as it was, other plug-ins and programs included.
# Usage: check_install.sh SOURCE_DIR BUILD_DIR STRIPPED(0|1)
set -u
export LC_ALL=C
src=$1
build=$2
stripped=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL $*"; status=1; }

prefix=$scratch/prefix
bundle=lib/vst3/qv_vibrato_fx.vst3
so=$bundle/Contents/x86_64-linux/qv_vibrato_fx.so
lv2=lib/lv2/qv_vibrato_fx.lv2
if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  fail "cmake --install"
fi
presets="Kelvidor/Quorvel vibrato example"
want="bin/qvhost
$bundle/Contents/Resources/moduleinfo.json
$so"
for ttl in "$build"/qv_vibrato_fx.lv2/*.ttl; do
  want="$want
$lv2/$(basename "$ttl")"
done
want="$want
$lv2/qv_vibrato_fx.so"
for preset in "$build"/factory-presets/*.vstpreset; do
  want="$want
share/vst3/presets/$presets/$(basename "$preset")"
done
if [ "$stripped" = 1 ]; then
  want="$want
lib/debug$prefix/bin/qvhost.debug
lib/debug$prefix/$so.debug
lib/debug$prefix/$lv2/qv_vibrato_fx.so.debug"
fi
got=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
if [ "$got" = "$(sort <<<"$want")" ]; then
  echo "ok cmake --install: $(tr '\n' ' ' <<<"$got")"
else
  fail "cmake --install gave"$'\n'"$got"$'\n'"want"$'\n'"$(sort <<<"$want")"
fi
if [ "$stripped" = 1 ]; then
  for binary in bin/qvhost "$so"; do
    sections=$(objdump -h "$prefix/$binary")
    grep -q '\.debug_info' <<<"$sections" && fail "$binary still has debug information"
    grep -q '\.gnu_debuglink' <<<"$sections" || fail "$binary does not link to its debug file"
    grep -q '\.debug_info' <<<"$(objdump -h "$prefix/lib/debug$prefix/$binary.debug")" \
      || fail "$binary.debug holds no debug information"
  done
fi
"$prefix/bin/qvhost" check "$prefix/$bundle" >"$scratch/check.log" 2>&1 || { cat "$scratch/check.log"; fail "qvhost check on the installed bundle"; }

home=$scratch/home
mkdir -p "$home/.vst3/other.vst3/Contents" "$home/.local/bin"
echo other >"$home/.vst3/other.vst3/Contents/file"
echo mine >"$home/.local/bin/mine"
before=$(cd "$home" && find . -printf '%p %s\n' | sort)
run_install() { HOME=$home XDG_DATA_HOME= QV_BUILD_DIR=$build bash "$src/scripts/install.sh" "$@"; }
run_install --user >/dev/null || fail "install.sh --user"
run_install --user >/dev/null || fail "install.sh --user, again"
if "$home/.local/bin/qvhost" check "$home/.vst3/qv_vibrato_fx.vst3" >"$scratch/check.log" 2>&1; then
  echo "ok qvhost check on ~/.vst3/qv_vibrato_fx.vst3"
else
  cat "$scratch/check.log"
  fail "qvhost check on the bundle install.sh installed"
fi
installed=$(cd "$home/.vst3/presets/$presets" 2>/dev/null && ls -- *.vstpreset | sort)
if [ -n "$installed" ] && [ "$installed" = "$(cd "$build/factory-presets" && ls -- *.vstpreset | sort)" ]; then
  echo "ok install.sh --user put the factory presets into ~/.vst3/presets/$presets/"
else
  fail "install.sh --user put into ~/.vst3/presets/$presets/: ${installed:-nothing}"
fi
# An LV2 host with nothing but the fresh home finds the plug-in there.
if command -v lv2ls >/dev/null; then
  found=$(env -i HOME="$home" PATH="$PATH" lv2ls 2>&1)
  if grep -qx 'https://www.kelvidor.example/lv2/qv_vibrato_fx' <<<"$found"; then
    echo "ok lv2ls finds the plug-in install.sh --user put into ~/.lv2/"
  else
    fail "lv2ls after install.sh --user found: ${found:-nothing}"
  fi
fi
run_install --uninstall >/dev/null || fail "install.sh --uninstall"
after=$(cd "$home" && find . -printf '%p %s\n' | sort)
if [ "$before" = "$after" ]; then
  echo "ok install.sh --uninstall leaves the home folder as it was"
else
  fail "install.sh --uninstall left:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
fi
run_install --uninstall >/dev/null 2>&1 && fail "a second --uninstall claims success"
exit $status
