#!/usr/bin/env bash
# Every place a built bundle shows its version agrees with the project
# version: moduleinfo.json, the macOS Info.plist, the Windows version
# resource, and, where qvhost runs, its --version and the class infos the
# factory reports.
# The version resource must also carry the fields Windows shows.
# Usage: check_versions.sh VERSION BUNDLE [QVHOST_BUNDLE_PATH QVHOST_COMMAND...]
#   QVHOST_BUNDLE_PATH is the bundle as qvhost names it (Z:... under wine).
# QV_WINDRES names the resource compiler that reads a Windows module back.
set -u
export LC_ALL=C
version=$1
bundle=$2
shift 2
status=0
fail() { echo "FAIL $*"; status=1; }
same() { # WHAT GOT
  if [ "$2" = "$version" ]; then echo "ok $1: $2"; else fail "$1: got [$2], want [$version]"; fi
}

info=$bundle/Contents/Resources/moduleinfo.json
if [ -f "$info" ]; then
  versions=$(sed -n 's/^ *"Version": "\(.*\)",$/\1/p' "$info" | sort -u | tr '\n' ' ' | sed 's/ $//')
  same "moduleinfo.json" "$versions"
else
  fail "no $info"
fi

plist=$bundle/Contents/Info.plist
if [ -f "$plist" ]; then
  key() { sed -n "/<key>$1<\/key>/{n;s/.*<string>\(.*\)<\/string>.*/\1/p}" "$plist"; }
  same "Info.plist CFBundleVersion" "$(key CFBundleVersion)"
  # The short version has three numbers, as macOS wants it.
  short=$(key CFBundleShortVersionString)
  [ "$short" = "$(cut -d. -f1-3 <<<"$version")" ] && echo "ok Info.plist CFBundleShortVersionString: $short" \
    || fail "Info.plist CFBundleShortVersionString: got [$short], want the first three numbers of $version"
fi

for dll in "$bundle"/Contents/*-win/*.vst3; do
  [ -f "$dll" ] || continue
  rc=$("${QV_WINDRES:-x86_64-w64-mingw32-windres}" -i "$dll" -O rc 2>&1) || { fail "cannot read the resources of $dll: $rc"; continue; }
  for field in FILEVERSION PRODUCTVERSION; do
    same "version resource $field" "$(sed -n "s/^ *$field \([0-9, ]*\)$/\1/p" <<<"$rc" | tr -d ' ' | tr ',' '.')"
  done
  value() { sed -n "s/^ *VALUE \"$1\", \"\(.*\)\"$/\1/p" <<<"$rc"; }
  for field in FileVersion ProductVersion; do
    same "version resource $field" "$(value $field)"
  done
  for field in CompanyName FileDescription InternalName LegalCopyright ProductName; do
    [ -n "$(value $field)" ] || fail "version resource: no $field"
  done
  [ "$(value OriginalFilename)" = "$(basename "$dll")" ] || fail "version resource: OriginalFilename is not $(basename "$dll")"
done

if [ $# -ge 2 ]; then
  hostBundle=$1
  shift
  same "qvhost --version" "$("$@" --version | tr -d '\r' | sed -n 's/^qvhost //p')"
  same "class infos" "$("$@" info "$hostBundle" | tr -d '\r' | sed -n 's/^ *version  *//p' | sort -u | tr '\n' ' ' | sed 's/ $//')"
fi
exit $status
