#!/usr/bin/env bash
# Builds the two Debian packages of one Linux build into OUT_DIR:
#   qv-vibrato-fx  the VST 3 bundle in /usr/lib/vst3/, the LV2 bundle in
#                  /usr/lib/lv2/ where the build installs one, the factory
#                  presets in /usr/share/vst3/presets/Kelvidor/...
#   qvhost         /usr/bin/qvhost and its manual page, made from its help
# each with its copyright file and a changelog made from CHANGELOG.md, and a
# Depends: computed by dpkg-shlibdeps from the libraries the binaries load.
# For arm64, dpkg-shlibdeps reads the cross toolchain's libraries (and any
# arm64 libraries installed through multiarch), whose shlibs name the native
# packages; the -arm64-cross package names and :arm64 qualifiers that may
# remain are mapped to the native names a Debian arm64 machine has.
#
# Usage: make-debs.sh BUILD_DIR ARCH VERSION OUT_DIR [RUN...]
#   ARCH     amd64 or arm64, the build's machine
#   RUN...   runs the build's qvhost for its help (an emulator and its
#            options, for a build this machine does not run itself)
# Every file's time and the newest changelog entry's date are
# SOURCE_DATE_EPOCH (default: the last commit's time); the packages carry no
# other trace of the machine that made them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
[ $# -ge 4 ] || { echo "usage: $0 BUILD_DIR ARCH VERSION OUT_DIR [RUN...]" >&2; exit 2; }
build=$1 arch=$2 version=$3 out=$4
shift 4
run=("$@")
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct 2>/dev/null || echo 0)}
maintainer=${QV_MAINTAINER:-Kelvidor <packages@kelvidor.example>}
year=$(sed -n 's/^set(QV_COPYRIGHT_YEAR \([0-9]*\))$/\1/p' "$src/cmake/QvVersion.cmake")
case "$arch" in
  amd64) shlibs_env=(); shlibs_dirs=() ;;
  arm64) shlibs_env=(DEB_HOST_ARCH=arm64 DEB_HOST_MULTIARCH=aarch64-linux-gnu); shlibs_dirs=(-l/usr/aarch64-linux-gnu/lib) ;;
  *) echo "make-debs.sh: unknown architecture $arch" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
for component in plugin host lv2; do
  cmake --install "$build" --prefix "$stage" --component "$component" >/dev/null
done

# The changelog in Debian's form, one entry per version of CHANGELOG.md (a
# heading that is no version, such as one for changes not yet released, is
# left out), each dated by the commit that added its heading.
debian_changelog() { # PACKAGE
  local v title when
  grep '^## [0-9]' "$src/CHANGELOG.md" | while read -r _ v title; do
    title=${title#— }
    when=$(git -C "$src" log --format=%ct -S"## $v " -- CHANGELOG.md 2>/dev/null | tail -n 1)
    printf '%s (%s) unstable; urgency=medium\n\n  * %s.\n' "$1" "$v" "${title^}"
    awk -v v="$v" '
      /^## / { inside = ($2 == v); next }
      !inside || /^### / || /^$/ { next }
      /^- / { print "  * " substr($0, 3); next }
      /^  / { print "  " $0; next }
      { print "    " $0 }' "$src/CHANGELOG.md"
    printf '\n -- %s  %s\n\n' "$maintainer" "$(date -u -R -d "@${when:-$epoch}")"
  done
}

# PACKAGE DESCRIPTION-LINE: DEBIAN/control and md5sums of the folder
# $work/PACKAGE, with the Depends of every ELF file in it.
package() {
  local name=$1 summary=$2 long=$3 root=$work/$1 depends
  mkdir -p "$root/usr/share/doc/$name"
  { sed "s/@YEAR@/$year/" "$here/copyright"; [ "$name" != qvhost ] || cat "$here/copyright-cli11"; } \
    >"$root/usr/share/doc/$name/copyright"
  debian_changelog "$name" | gzip -9n >"$root/usr/share/doc/$name/changelog.gz"
  # Modes as Debian wants them, whatever the umask: folders and programs
  # 0755, everything else (shared objects too) 0644.
  find "$root" -type d -exec chmod 0755 {} +
  find "$root" -type f -exec chmod 0644 {} +
  [ ! -d "$root/usr/bin" ] || chmod 0755 "$root"/usr/bin/*
  mkdir -p "$work/shlibs/debian" "$root/DEBIAN"
  printf 'Source: qv-vibrato-fx\n\nPackage: %s\nArchitecture: any\n' "$name" >"$work/shlibs/debian/control"
  mapfile -t elves < <(find "$root" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' _ {} \; -print | sort)
  depends=$(cd "$work/shlibs" && env "${shlibs_env[@]}" dpkg-shlibdeps --warnings=0 -O "${shlibs_dirs[@]}" "${elves[@]}" |
    sed -n 's/^shlibs:Depends=//p' | sed 's/-arm64-cross//g; s/:arm64//g')
  {
    echo "Package: $name"
    echo "Version: $version"
    echo "Architecture: $arch"
    echo "Maintainer: $maintainer"
    echo "Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)"
    [ -z "$depends" ] || echo "Depends: $depends"
    echo "Section: sound"
    echo "Priority: optional"
    echo "Description: $summary"
    fold -s -w 76 <<<"$long" | sed 's/ *$//; s/^/ /'
  } >"$root/DEBIAN/control"
  (cd "$root" && find usr -type f | LC_ALL=C sort | xargs -d '\n' md5sum) >"$root/DEBIAN/md5sums"
  chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
  find "$root" -exec touch -h -d "@$epoch" {} +
  SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz --build "$root" "$out/${name}_${version}_$arch.deb" >/dev/null
}

mkdir -p "$out"
fx=$work/qv-vibrato-fx/usr
mkdir -p "$fx/lib" "$fx/share/vst3"
cp -R "$stage/lib/vst3" "$fx/lib/"
[ ! -d "$stage/lib/lv2" ] || cp -R "$stage/lib/lv2" "$fx/lib/"
cp -R "$stage/share/vst3/presets" "$fx/share/vst3/"
formats="VST 3"
[ ! -d "$fx/lib/lv2" ] || formats="VST 3 and LV2"
package qv-vibrato-fx "mono vibrato audio effect plug-in ($formats)" \
  "Quorvel vibrato example by Kelvidor, a mono vibrato: it reads the signal back from a short delay line whose delay swings along a sine, so the pitch rises and falls periodically. Parameters Rate (1 to 10 Hz) and Amount (0 to 2 semitones). This package holds the $formats plug-in in the folders hosts scan and its factory presets."

host=$work/qvhost/usr
mkdir -p "$host/bin" "$host/share/man/man1"
cp "$stage/bin/qvhost" "$host/bin/"
[ ${#run[@]} -gt 0 ] || run=("$host/bin/qvhost")
[ "${run[0]}" = "$host/bin/qvhost" ] || run+=("$host/bin/qvhost")
python3 "$here/qvhost-manpage.py" "$version" "$(date -u -d "@$epoch" +%F)" "${run[@]}" | gzip -9n >"$host/share/man/man1/qvhost.1.gz"
package qvhost "command-line VST 3 host for audio files and checks" \
  "qvhost loads a VST 3 plug-in bundle the way a host application does and renders audio files through it (any type libsndfile reads and writes), runs conformance checks on it, plots its pitch deviation, and saves and shows presets (.vstpreset files)."
echo "$out/qv-vibrato-fx_${version}_$arch.deb"
echo "$out/qvhost_${version}_$arch.deb"
