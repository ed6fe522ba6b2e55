#!/usr/bin/env bash
# Builds every platform's bundle and packs what users download into
# build/release/:
# - qv_vibrato_fx-VERSION-PLATFORM.tar.gz or .zip, one folder with the bundle
#   (stripped; the LV2 bundle beside it where the build makes one), qvhost
#   where the platform builds it, the factory presets, INSTALL.txt (how to
#   install on that platform), CHANGELOG.md, on Linux install.sh, and a
#   SHA256SUMS of its own files; beside each, a -debug archive with the debug
#   information taken out of the binaries;
# - the Debian packages of each Linux build (qv-vibrato-fx and qvhost, see
#   packaging/debian/make-debs.sh) and the Windows installer
#   (qv_vibrato_fx-VERSION-windows-x86_64-setup.exe, packaging/windows/);
# - one SHA256SUMS over all of them.
# The archives are the same bytes for the same build and SOURCE_DATE_EPOCH
# (default: the last commit's time), whatever the umask (see packaging/pack.py).
#
# Usage: release.sh [--out DIR] [--no-build] [--no-packages] [PLATFORM[=BUILD_DIR]]...
#        release.sh --list   (the platform names, one a line)
#   PLATFORM  one of the names below (default: all of them); BUILD_DIR packs
#             that build folder instead of the preset's
#   --no-build     pack what is built, without configuring or building
#   --no-packages  the archives only: no Debian packages, no installer
#   --out DIR      write the archives there (default build/release)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=${QV_JOBS:-$(nproc)}

# One line per platform: archive name, CMake preset, archive format, the
# install-deps.sh group it needs, its packages (deb:ARCH, nsis or -) and its
# INSTALL.txt in packaging/install-notes/. Linux x86-64 comes first: the
# cross builds take its moduleinfo.json.
platforms="
linux-x86_64    linux          tar.gz  build    deb:amd64  linux
linux-aarch64   linux-aarch64  tar.gz  aarch64  deb:arm64  linux
windows-x86_64  windows        zip     windows  nsis       windows
macos           macos          zip     macos    -          macos
"

out=$src/build/release
build=1
packages=1
selected=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$(mkdir -p "$2" && cd "$2" && pwd); shift ;;
    --no-build) build=0 ;;
    --no-packages) packages=0 ;;
    --list) awk 'NF { print $1 }' <<<"$platforms"; exit 0 ;;
    -*) echo "usage: $0 [--out DIR] [--no-build] [--no-packages] [PLATFORM[=BUILD_DIR]]..." >&2; exit 2 ;;
    *) selected+=("$1") ;;
  esac
  shift
done
if [ ${#selected[@]} -eq 0 ]; then
  read -r -a selected <<<"$(awk 'NF { printf "%s ", $1 }' <<<"$platforms")"
fi

field() { awk -v name="$1" -v col="$2" '$1 == name { print $col }' <<<"$platforms"; }
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

# Every archive's entries in the same order, with fixed owners, times and
# modes, so the same build packs into the same bytes. The strip of the install
# rules takes the time it writes into Windows binaries from SOURCE_DATE_EPOCH.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct 2>/dev/null || echo 0)}
export SOURCE_DATE_EPOCH=$epoch
pack() { # FORMAT ARCHIVE FOLDER(inside the current directory)
  python3 "$src/packaging/pack.py" "$1" "$2" "$3" "$epoch"
}

# The platform's INSTALL.txt: the version and machine filled in, the lines
# marked [lv2] kept only where the archive has the LV2 bundle, each title's
# underline as long as the title; CRLF line ends for Windows.
install_notes() { # NOTES ARCH HAS_LV2 CRLF
  awk -v version="$version" -v arch="$2" -v lv2="$3" '
    { gsub(/@VERSION@/, version); gsub(/@ARCH@/, arch) }
    /^\[lv2\]/ { if (!lv2) next; sub(/^\[lv2\]/, "") }
    /^=+$/ { $0 = prev; gsub(/./, "=") }
    { print; prev = $0 }' "$src/packaging/install-notes/$1.txt" |
    if [ "$4" = 1 ]; then sed 's/$/\r/'; else cat; fi
}

[ "$build" -eq 0 ] || [ "$packages" -eq 0 ] || bash "$src/scripts/install-deps.sh" release
mkdir -p "$out"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
version=
archives=()
for entry in "${selected[@]}"; do
  name=${entry%%=*}
  preset=$(field "$name" 2)
  if [ -z "$preset" ]; then
    echo "release.sh: unknown platform $name; known: $(awk 'NF { printf "%s ", $1 }' <<<"$platforms")" >&2
    exit 2
  fi
  format=$(field "$name" 3)
  dir=$src/build/$preset
  [ "$entry" != "$name" ] && dir=$(cd "${entry#*=}" && pwd)

  if [ "$build" -eq 1 ]; then
    bash "$src/scripts/install-deps.sh" "$(field "$name" 4)"
    echo "=== release: $name (preset $preset) ==="
    (cd "$src" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs")
  fi
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    echo "release.sh: $dir is not built" >&2
    exit 1
  fi
  v=$(cache_value "$dir" CMAKE_PROJECT_VERSION)
  if [ -n "$version" ] && [ "$v" != "$version" ]; then
    echo "release.sh: $dir is version $v, the others $version" >&2
    exit 1
  fi
  version=$v

  # The install rules strip the binaries and keep their debug information
  # apart; the archive takes the bundles and qvhost, the -debug archive the
  # rest. An LV2 bundle, where the build makes one, sits beside the VST 3 one.
  prefix=$stage/$name/prefix
  for component in plugin host lv2; do
    cmake --install "$dir" --prefix "$prefix" --component "$component" >/dev/null
  done
  base=qv_vibrato_fx-$version-$name
  root=$stage/$name/$base
  mkdir -p "$root"
  cp -R "$prefix/lib/vst3/qv_vibrato_fx.vst3" "$root/"
  lv2=
  if [ -d "$prefix/lib/lv2/qv_vibrato_fx.lv2" ]; then
    cp -R "$prefix/lib/lv2/qv_vibrato_fx.lv2" "$root/"
    lv2=1
  fi
  for tool in "$prefix"/bin/qvhost*; do
    [ -f "$tool" ] && cp -p "$tool" "$root/"
  done
  # Anything else the install rules put into the prefix keeps its path.
  (cd "$prefix" && find . -type f ! -path './lib/debug/*' ! -path './lib/vst3/*' ! -path './lib/lv2/*' ! -path './bin/*') |
    while IFS= read -r f; do
      mkdir -p "$root/$(dirname "$f")"
      cp -p "$prefix/$f" "$root/$f"
    done
  # For users, not developers: how to install, what changed, and on Linux
  # the install script, which works from the unpacked folder.
  notes=$(field "$name" 6)
  crlf=$([ "$notes" = windows ] && echo 1 || echo 0)
  install_notes "$notes" "${name#linux-}" "$lv2" "$crlf" >"$root/INSTALL.txt"
  cp "$src/CHANGELOG.md" "$root/"
  [ "$notes" != linux ] || install -m 0755 "$src/scripts/install.sh" "$root/install.sh"
  (cd "$root" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)
  (cd "$stage/$name" && pack "$format" "$out/$base.$format" "$base")
  archives+=("$base.$format")

  kind=$(field "$name" 5)
  if [ "$packages" -eq 1 ] && [ "${kind%%:*}" = deb ]; then
    arch=${kind#deb:}
    run=()
    [ "$arch" = "$(dpkg --print-architecture)" ] || run=("$(cache_value "$dir" QV_QEMU_AARCH64)" -L /)
    while IFS= read -r deb; do archives+=("$(basename "$deb")"); done < <(
      bash "$src/packaging/debian/make-debs.sh" "$dir" "$arch" "$version" "$out" "${run[@]}")
  fi
  if [ "$packages" -eq 1 ] && [ "$kind" = nsis ]; then
    setup=$base-setup.exe
    nsis=$stage/$name/nsis
    mkdir -p "$nsis/presets"
    cp -R "$root/qv_vibrato_fx.vst3" "$root/qvhost.exe" "$root/INSTALL.txt" "$root/CHANGELOG.md" "$nsis/"
    cp "$root/VST3 Presets/Kelvidor/Quorvel vibrato example"/*.vstpreset "$nsis/presets/"
    (cd "$nsis/presets" && for f in *.vstpreset; do printf '    Delete "$PresetDir\\%s"\n' "$f"; done) >"$nsis/files.nsh"
    find "$nsis" -exec touch -h -d "@$epoch" {} +
    makensis -V2 -DVERSION="$version" -DSTAGE="$nsis" -DOUTFILE="$out/$setup" \
      -DCOPYRIGHT="$(sed -n 's/^set(QV_COPYRIGHT_YEAR \([0-9]*\))$/Copyright (C) \1 Kelvidor/p' "$src/cmake/QvVersion.cmake")" \
      "$src/packaging/windows/installer.nsi" >/dev/null
    archives+=("$setup")
  fi

  # Debug files, at the installed binaries' paths inside the release folder.
  if [ -d "$prefix/lib/debug" ]; then
    debug=$stage/$name/$base-debug
    mkdir -p "$debug"
    (cd "$prefix/lib/debug$prefix" && find . \( -name '*.debug' -o -name '*.dSYM' \) -prune -print) |
      while IFS= read -r f; do
        rel=${f#./}
        rel=${rel#lib/vst3/}
        rel=${rel#lib/lv2/}
        rel=${rel#bin/}
        mkdir -p "$debug/$(dirname "$rel")"
        cp -R "$prefix/lib/debug$prefix/${f#./}" "$debug/$rel"
      done
    (cd "$stage/$name" && pack "$format" "$out/$base-debug.$format" "$base-debug")
    archives+=("$base-debug.$format")
  fi
done

(cd "$out" && rm -f SHA256SUMS && sha256sum "${archives[@]}" >SHA256SUMS)
echo "=== release $version in $out ==="
(cd "$out" && ls -l "${archives[@]}" SHA256SUMS | awk '{ printf "%10d  %s\n", $5, $9 }')
