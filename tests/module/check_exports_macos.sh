#!/usr/bin/env bash
# Checks the macOS bundle from its Mach-O headers, without running it: one
# universal binary with an x86_64 slice (macOS 10.13 and later) and an arm64
# slice (macOS 11 and later), each an MH_BUNDLE that exports exactly the four
# entry points, loads /usr/lib/libSystem.B.dylib alone and resolves realpath
# to the variant that allocates; the arm64 slice starts on a 16 KiB page and
# carries a valid ad-hoc code signature and no fused multiply-add. The bundle
# folder holds PkgInfo and Resources (Info.plist is checked on its own).
# Usage: check_exports_macos.sh BUNDLE.vst3 WORK_DIR [llvm-objdump] [llvm-nm] [llvm-lipo]
set -u
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
bundle=$1
work=$2
objdump=${3:-llvm-objdump}
nm=${4:-llvm-nm}
lipo=${5:-llvm-lipo}
binary=$bundle/Contents/MacOS/qv_vibrato_fx
status=0
fail() { echo "FAIL $*"; status=1; }

archs=$("$lipo" -archs "$binary" | xargs) || { echo "FAIL cannot read $binary"; exit 1; }
[ "$archs" = "x86_64 arm64" ] || fail "architectures: got [$archs], want [x86_64 arm64]"
# arm64 pages are 16 KiB: the slice must start on one to be mapped.
arm64_offset=$("$objdump" --macho --universal-headers "$binary" \
  | awk '$1 == "architecture" {arch = $2} arch == "arm64" && $1 == "offset" {print $2}')
[ -n "$arm64_offset" ] && [ $((arm64_offset % 16384)) -eq 0 ] || fail "arm64 slice at offset [$arm64_offset], not on a 16 KiB page"
# The slices go into a fresh folder of our own inside WORK_DIR, so a wrong
# argument can never make this remove anything it did not make.
mkdir -p "$work" && work=$(mktemp -d "$work/slices.XXXXXX") || { echo "FAIL cannot make a folder in $2"; exit 1; }
trap 'rm -rf "$work"' EXIT

want="_GetPluginFactory _TCharToD _bundleEntry _bundleExit"
# architecture, cputype, oldest macOS
for slice in "x86_64 X86_64 10.13" "arm64 ARM64 11.0"; do
  read -r arch cputype minos <<<"$slice"
  thin=$work/$arch
  "$lipo" -thin "$arch" "$binary" -output "$thin" 2>/dev/null || { fail "$arch: no such slice"; continue; }

  read -r magic got_cputype _ _ filetype _ <<<"$("$objdump" --macho --private-header "$thin" | awk '$1 ~ /^MH_MAGIC/')"
  [ "$magic $got_cputype $filetype" = "MH_MAGIC_64 $cputype BUNDLE" ] \
    || fail "$arch header: got [$magic $got_cputype $filetype], want [MH_MAGIC_64 $cputype BUNDLE]"

  trie=$("$objdump" --macho --exports-trie "$thin" | awk '$1 ~ /^0x/ {print $2}' | sort | tr '\n' ' ' | sed 's/ $//')
  [ "$trie" = "$want" ] || fail "$arch exports trie: got [$trie], want [$want]"
  globals=$("$nm" -gU "$thin" | awk '{print $NF}' | sort | tr '\n' ' ' | sed 's/ $//')
  [ "$globals" = "$want" ] || fail "$arch global symbols: got [$globals], want [$want]"

  commands=$("$objdump" --macho --private-headers "$thin")
  dylibs=$(awk '/cmd LC_(LOAD|LOAD_WEAK|REEXPORT|LAZY_LOAD|LOAD_UPWARD)_DYLIB/ {getline; getline; print $2}' <<<"$commands" \
    | sort -u | tr '\n' ' ' | sed 's/ $//')
  [ "$dylibs" = /usr/lib/libSystem.B.dylib ] || fail "$arch libraries: got [$dylibs], want [/usr/lib/libSystem.B.dylib]"
  # LC_BUILD_VERSION gives "minos", the older LC_VERSION_MIN_MACOSX "version".
  got_minos=$(awk '/cmd LC_(BUILD_VERSION|VERSION_MIN_MACOSX)/ {f = 1} f && ($1 == "minos" || $1 == "version") {print $2; exit}' <<<"$commands")
  [ "$got_minos" = "$minos" ] || fail "$arch oldest macOS: got [$got_minos], want [$minos]"

  undefined=$("$nm" -u "$thin")
  grep -qx '_realpath$DARWIN_EXTSN' <<<"$undefined" || fail "$arch: realpath is not realpath\$DARWIN_EXTSN"
  grep -qx '_realpath' <<<"$undefined" && fail "$arch: plain realpath is called"

  if [ "$arch" = arm64 ]; then
    bash "$here/check_code_signature.sh" "$thin" "$objdump" || status=1
    bash "$here/check_no_fused_ops.sh" "$thin" "$objdump" || status=1
  fi
  [ $status -eq 0 ] && echo "ok $arch: $cputype MH_BUNDLE for macOS $minos, exporting [$trie], linking [$dylibs]"
done

[ "$(cat "$bundle/Contents/PkgInfo" 2>/dev/null)" = 'BNDL????' ] && [ "$(wc -c <"$bundle/Contents/PkgInfo")" -eq 8 ] \
  || fail "PkgInfo is not BNDL????"
[ -d "$bundle/Contents/Resources" ] || fail "no Contents/Resources folder"
exit $status
