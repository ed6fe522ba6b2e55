#!/usr/bin/env bash
# A release archive as a user gets it: its sum in SHA256SUMS is right, it
# unpacks into an empty folder as one folder named for the version and
# platform, the sums inside match its files, it holds the bundle, qvhost,
# INSTALL.txt (for this platform), CHANGELOG.md and on Linux install.sh, and
# qvhost run from there checks the bundle
# from there (through QV_RUN, a command such as wine or qemu, for a platform
# this machine does not run itself; skipped without it;
# the macOS bundle has no qvhost and cannot run here: its headers are
# checked instead, where llvm's tools are installed). On the machine's own
# Linux, install.sh --user run from the unpacked folder with a fresh HOME
# installs a bundle that qvhost checks, and --uninstall leaves HOME empty.
# Usage: check_archive.sh RELEASE_DIR PLATFORM VERSION
#        check_archive.sh --pack SOURCE_DIR BUILD_DIR PLATFORM VERSION
#   (--pack first packs BUILD_DIR with scripts/release.sh into a scratch folder)
set -u
export LC_ALL=C
tests=$(cd "$(dirname "$0")/.." && pwd)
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
case "$platform" in
  linux-*) format=tar.gz; tool=qvhost; binary=Contents/${platform#linux-}-linux/qv_vibrato_fx.so
           native=$([ "${platform#linux-}" = "$(uname -m)" ] && echo 1); notes="for Linux"; script=install.sh ;;
  windows-*) format=zip; tool=qvhost.exe; binary=Contents/${platform#windows-}-win/qv_vibrato_fx.vst3; native=
             notes="for Windows"; script= ;;
  macos*) format=zip; tool=; binary=Contents/MacOS/qv_vibrato_fx; native=; notes="for macOS"; script= ;;
  *) echo "FAIL unknown platform $platform"; exit 1 ;;
esac
read -r -a run <<<"${QV_RUN:-}"
archive=$release/$base.$format
status=0
fail() { echo "FAIL $*"; status=1; }

[ -f "$archive" ] || { echo "FAIL no $archive"; ls "$release"; exit 1; }
line=$(grep "  $base.$format\$" "$release/SHA256SUMS")
if [ -n "$line" ] && (cd "$release" && sha256sum --quiet -c - <<<"$line"); then
  echo "ok SHA256SUMS: $base.$format"
else
  fail "SHA256SUMS does not hold the right sum of $base.$format"
fi

cp "$archive" "$empty/"
cd "$empty" || exit 1
cmake -E tar xf "$base.$format" && rm "$base.$format"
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
for f in INSTALL.txt CHANGELOG.md $tool $script qv_vibrato_fx.vst3/Contents/Resources/moduleinfo.json \
  "qv_vibrato_fx.vst3/$binary"; do
  [ -f "$f" ] || fail "the archive lacks $f"
done
grep -q "^## $version" CHANGELOG.md || fail "CHANGELOG.md has no section for $version"
# The notes are the user's, for this platform and version, not the developer README.
[ ! -e README.md ] || fail "the archive holds the developer README.md"
head -n 1 INSTALL.txt | grep -q "$version $notes" || fail "INSTALL.txt is not the note $notes $version: $(head -n 1 INSTALL.txt)"
grep -q 'sha256sum -c --ignore-missing SHA256SUMS' INSTALL.txt || fail "INSTALL.txt does not say how to check one download"

if [ "$format" = zip ] && [ -z "$tool" ]; then
  objdump=$(command -v llvm-objdump-14 || command -v llvm-objdump)
  nm=$(command -v llvm-nm-14 || command -v llvm-nm)
  lipo=$(command -v llvm-lipo-14 || command -v llvm-lipo)
  if [ -n "$objdump" ] && [ -n "$nm" ] && [ -n "$lipo" ]; then
    bash "$tests/module/check_exports_macos.sh" qv_vibrato_fx.vst3 "$packed/slices" "$objdump" "$nm" "$lipo" \
      || fail "the unpacked macOS bundle"
  fi
fi
if [ -z "$tool" ] || { [ -z "$native" ] && [ ${#run[@]} -eq 0 ]; }; then
  echo "ok (nothing here runs the $platform bundle)"
  exit $status
fi
if "${run[@]}" "./$tool" check qv_vibrato_fx.vst3 >check.log 2>&1; then
  echo "ok ./$tool check qv_vibrato_fx.vst3: $(tail -n 1 check.log | tr -d '\r')"
else
  cat check.log
  fail "$tool check on the unpacked bundle"
fi
shown=$("${run[@]}" "./$tool" --version | tr -d '\r')
[ "$shown" = "qvhost $version" ] || fail "$tool --version: $shown"

if [ -n "$script" ] && [ -n "$native" ]; then
  home=$empty/home
  mkdir "$home"
  as_user() { env -i HOME="$home" PATH="$PATH" bash ./install.sh "$@"; }
  if as_user --user >install.log 2>&1; then
    if "$home/.local/bin/qvhost" check "$home/.vst3/qv_vibrato_fx.vst3" >check.log 2>&1; then
      echo "ok bash install.sh --user from the unpacked folder: qvhost checks ~/.vst3/qv_vibrato_fx.vst3"
    else
      cat check.log
      fail "qvhost check on the bundle install.sh --user installed from the unpacked folder"
    fi
    as_user --uninstall >>install.log 2>&1 || { cat install.log; fail "install.sh --uninstall"; }
    left=$(cd "$home" && find . -mindepth 1 ! -type d)
    [ -z "$left" ] || fail "install.sh --uninstall left in HOME:"$'\n'"$left"
  else
    cat install.log
    fail "bash install.sh --user from the unpacked folder"
  fi
fi
exit $status
