#!/usr/bin/env bash
# Checks the macOS bundle from its Mach-O headers, without running it: an
# x86-64 MH_BUNDLE that exports exactly the four entry points, loads
# /usr/lib/libSystem.B.dylib alone and resolves realpath to the variant that
# allocates; the bundle folder holds Info.plist and PkgInfo.
# Usage: check_exports_macos.sh BUNDLE.vst3 [llvm-objdump] [llvm-nm]
set -u
export LC_ALL=C
bundle=$1
objdump=${2:-llvm-objdump}
nm=${3:-llvm-nm}
binary=$bundle/Contents/MacOS/qv_vibrato_fx
status=0
fail() { echo "FAIL $*"; status=1; }

header=$("$objdump" --macho --private-header "$binary") || { echo "FAIL cannot read $binary"; exit 1; }
read -r magic cputype _ _ filetype _ <<<"$(awk '$1 ~ /^MH_MAGIC/' <<<"$header")"
[ "$magic" = MH_MAGIC_64 ] && [ "$cputype" = X86_64 ] && [ "$filetype" = BUNDLE ] \
  || fail "header: got [$magic $cputype $filetype], want [MH_MAGIC_64 X86_64 BUNDLE]"

want="_GetPluginFactory _TCharToD _bundleEntry _bundleExit"
trie=$("$objdump" --macho --exports-trie "$binary" | awk '$1 ~ /^0x/ {print $2}' | sort | tr '\n' ' ' | sed 's/ $//')
[ "$trie" = "$want" ] || fail "exports trie: got [$trie], want [$want]"
globals=$("$nm" -gU "$binary" | awk '{print $NF}' | sort | tr '\n' ' ' | sed 's/ $//')
[ "$globals" = "$want" ] || fail "global symbols: got [$globals], want [$want]"

commands=$("$objdump" --macho --private-headers "$binary")
dylibs=$(awk '/cmd LC_(LOAD|LOAD_WEAK|REEXPORT|LAZY_LOAD|LOAD_UPWARD)_DYLIB/ {getline; getline; print $2}' <<<"$commands" \
  | sort -u | tr '\n' ' ' | sed 's/ $//')
[ "$dylibs" = /usr/lib/libSystem.B.dylib ] || fail "libraries: got [$dylibs], want [/usr/lib/libSystem.B.dylib]"

undefined=$("$nm" -u "$binary")
grep -qx '_realpath$DARWIN_EXTSN' <<<"$undefined" || fail "realpath is not realpath\$DARWIN_EXTSN"
grep -qx '_realpath' <<<"$undefined" && fail "plain realpath is called"

plist=$bundle/Contents/Info.plist
grep -A1 '<key>CFBundleExecutable</key>' "$plist" | grep -q '<string>qv_vibrato_fx</string>' \
  || fail "Info.plist: CFBundleExecutable is not qv_vibrato_fx"
grep -A1 '<key>CFBundlePackageType</key>' "$plist" | grep -q '<string>BNDL</string>' \
  || fail "Info.plist: CFBundlePackageType is not BNDL"
[ "$(cat "$bundle/Contents/PkgInfo" 2>/dev/null)" = 'BNDL????' ] && [ "$(wc -c <"$bundle/Contents/PkgInfo")" -eq 8 ] \
  || fail "PkgInfo is not BNDL????"
[ -d "$bundle/Contents/Resources" ] || fail "no Contents/Resources folder"

[ $status -eq 0 ] && echo "ok: x86-64 Mach-O bundle exporting [$want], linking [$dylibs]"
exit $status
