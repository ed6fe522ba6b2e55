#!/usr/bin/env bash
# Checks the macOS bundle's Info.plist: every key hosts and macOS read, with
# its value, and an identifier in reverse-DNS form made of letters, digits,
# hyphens and dots only.
# Usage: check_info_plist.sh Info.plist VERSION OLDEST_MACOS
set -u
export LC_ALL=C
plist=$1
version=$2
oldest=$3
status=0
fail() { echo "FAIL $*"; status=1; }

[ -f "$plist" ] || { echo "FAIL no $plist"; exit 1; }
# The value of a key: the element on the line after it.
value() { grep -A1 -x "[[:space:]]*<key>$1</key>" "$plist" | sed -n '2s/^[[:space:]]*<string>\(.*\)<\/string>$/\1/p'; }

short_version=$(cut -d. -f1-3 <<<"$version")
# key, expected value as an extended regular expression
while read -r key pattern; do
  got=$(value "$key")
  [[ "$got" =~ ^$pattern$ ]] || fail "$key: got [$got], want [$pattern]"
done <<EOF_KEYS
CFBundleIdentifier example\.kelvidor\..+
CFBundleName qv_vibrato_fx
CFBundleExecutable qv_vibrato_fx
CFBundlePackageType BNDL
CFBundleSignature \?\?\?\?
CFBundleVersion ${version//./\\.}
CFBundleShortVersionString ${short_version//./\\.}
CFBundleDevelopmentRegion [A-Za-z_-]+
CFBundleInfoDictionaryVersion 6\.0
LSMinimumSystemVersion ${oldest//./\\.}
NSHumanReadableCopyright .*Kelvidor.*
EOF_KEYS

identifier=$(value CFBundleIdentifier)
[[ "$identifier" =~ ^[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$ ]] \
  || fail "CFBundleIdentifier [$identifier] is not reverse-DNS of letters, digits, hyphens and dots"
[ "$(grep -c '<key>' "$plist")" -eq "$(sort -u <(grep '<key>' "$plist") | wc -l)" ] || fail "a key appears twice"
[ $status -eq 0 ] && echo "ok: Info.plist of $identifier, version $version, macOS $oldest and later"
exit $status
