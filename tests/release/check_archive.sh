#!/usr/bin/env bash
# A release archive as a user gets it: its sum in SHA256SUMS is right, it
# unpacks into an empty folder as one folder named for the version and
# platform, the sums inside match its files, it holds the bundle, qvhost,
# README.md and CHANGELOG.md, and qvhost run from there checks the bundle
# from there.
# Usage: check_archive.sh RELEASE_DIR PLATFORM VERSION
#        check_archive.sh --pack SOURCE_DIR BUILD_DIR PLATFORM VERSION
#   (--pack first packs BUILD_DIR with scripts/release.sh into a scratch folder)
set -u
export LC_ALL=C
empty=$(mktemp -d)
packed=$(mktemp -d)
trap 'rm -rf "$empty" "$packed"' EXIT
if [ "$1" = --pack ]; then
  if ! bash "$2/scripts/release.sh" --no-build --out "$packed" "$4=$3" >"$packed.log" 2>&1; then
    cat "$packed.log"; rm -f "$packed.log"
    echo "FAIL scripts/release.sh"
    exit 1
  fi
  rm -f "$packed.log"
  shift 3
  set -- "$packed" "$@"
fi
release=$1
platform=$2
version=$3
base=qv_vibrato_fx-$version-$platform
archive=$release/$base.tar.gz
status=0
fail() { echo "FAIL $*"; status=1; }

[ -f "$archive" ] || { echo "FAIL no $archive"; ls "$release"; exit 1; }
line=$(grep "  $base.tar.gz\$" "$release/SHA256SUMS")
if [ -n "$line" ] && (cd "$release" && sha256sum --quiet -c - <<<"$line"); then
  echo "ok SHA256SUMS: $base.tar.gz"
else
  fail "SHA256SUMS does not hold the right sum of $base.tar.gz"
fi

cp "$archive" "$empty/"
cd "$empty" || exit 1
tar xzf "$base.tar.gz" && rm "$base.tar.gz"
if [ "$(ls -A)" != "$base" ]; then
  fail "the archive unpacks into [$(ls -A | tr '\n' ' ')], not one folder $base"
  exit 1
fi
cd "$base" || exit 1
if sha256sum --quiet -c SHA256SUMS; then
  echo "ok $base/SHA256SUMS"
else
  fail "$base/SHA256SUMS does not match its files"
fi
listed=$(sed 's/^[0-9a-f]*  //' SHA256SUMS | sort)
present=$(find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort)
[ "$listed" = "$present" ] || fail "SHA256SUMS lists"$'\n'"$listed"$'\n'"but the archive holds"$'\n'"$present"
for f in README.md CHANGELOG.md qvhost qv_vibrato_fx.vst3/Contents/Resources/moduleinfo.json \
         qv_vibrato_fx.vst3/Contents/x86_64-linux/qv_vibrato_fx.so; do
  [ -f "$f" ] || fail "the archive lacks $f"
done
grep -q "^## $version" CHANGELOG.md || fail "CHANGELOG.md has no section for $version"

if ./qvhost check qv_vibrato_fx.vst3 >check.log 2>&1; then
  echo "ok ./qvhost check qv_vibrato_fx.vst3: $(tail -n 1 check.log)"
else
  cat check.log
  fail "qvhost check on the unpacked bundle"
fi
[ "$(./qvhost --version)" = "qvhost $version" ] || fail "qvhost --version: $(./qvhost --version)"
exit $status
