#!/usr/bin/env bash
# Builds every platform's bundle and packs the release archives into
# build/release/: qv_vibrato_fx-VERSION-PLATFORM.tar.gz or .zip, each with
# the bundle (stripped), qvhost where the platform builds it, README.md,
# CHANGELOG.md and a SHA256SUMS of its own files; beside each, a -debug
# archive with the debug information taken out of the binaries; and one
# SHA256SUMS over all archives.
#
# Usage: release.sh [--out DIR] [--no-build] [PLATFORM[=BUILD_DIR]]...
#        release.sh --list   (the platform names, one a line)
#   PLATFORM  one of the names below (default: all of them); BUILD_DIR packs
#             that build folder instead of the preset's
#   --no-build  pack what is built, without configuring or building
#   --out DIR   write the archives there (default build/release)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=${QV_JOBS:-$(nproc)}

# One line per platform: archive name, CMake preset, archive format, the
# install-deps.sh group it needs. Linux x86-64 comes first: the cross builds
# take its moduleinfo.json.
platforms="
linux-x86_64    linux          tar.gz  build
linux-aarch64   linux-aarch64  tar.gz  aarch64
windows-x86_64  windows        zip     windows
macos           macos          zip     macos
"

out=$src/build/release
build=1
selected=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$(mkdir -p "$2" && cd "$2" && pwd); shift ;;
    --no-build) build=0 ;;
    --list) awk 'NF { print $1 }' <<<"$platforms"; exit 0 ;;
    -*) echo "usage: $0 [--out DIR] [--no-build] [PLATFORM[=BUILD_DIR]]..." >&2; exit 2 ;;
    *) selected+=("$1") ;;
  esac
  shift
done
if [ ${#selected[@]} -eq 0 ]; then
  read -r -a selected <<<"$(awk 'NF { printf "%s ", $1 }' <<<"$platforms")"
fi

field() { awk -v name="$1" -v col="$2" '$1 == name { print $col }' <<<"$platforms"; }
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

# Every archive's file list in the same order, with fixed owners and times,
# so the same build packs into the same bytes.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct 2>/dev/null || echo 0)}
pack() { # FORMAT ARCHIVE FOLDER(inside the current directory)
  case "$1" in
    tar.gz)
      tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -cf - "$3" | gzip -9n >"$2" ;;
    zip)
      find "$3" -type f | LC_ALL=C sort >"$3.files"
      cmake -E tar cf "$2" --format=zip --mtime="$(date -u -R -d "@$epoch")" --files-from="$3.files"
      rm "$3.files" ;;
  esac
}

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
  # apart; the archive takes the bundle and qvhost, the -debug archive the rest.
  prefix=$stage/$name/prefix
  cmake --install "$dir" --prefix "$prefix" --component plugin >/dev/null
  cmake --install "$dir" --prefix "$prefix" --component host >/dev/null
  base=qv_vibrato_fx-$version-$name
  root=$stage/$name/$base
  mkdir -p "$root"
  cp -R "$prefix/lib/vst3/qv_vibrato_fx.vst3" "$root/"
  for tool in "$prefix"/bin/qvhost*; do
    [ -f "$tool" ] && cp -p "$tool" "$root/"
  done
  # Anything else the install rules put into the prefix keeps its path.
  (cd "$prefix" && find . -type f ! -path './lib/debug/*' ! -path './lib/vst3/*' ! -path './bin/*') |
    while IFS= read -r f; do
      mkdir -p "$root/$(dirname "$f")"
      cp -p "$prefix/$f" "$root/$f"
    done
  cp "$src/README.md" "$src/CHANGELOG.md" "$root/"
  (cd "$root" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)
  (cd "$stage/$name" && pack "$format" "$out/$base.$format" "$base")
  archives+=("$base.$format")

  # Debug files, at the installed binaries' paths inside the release folder.
  if [ -d "$prefix/lib/debug" ]; then
    debug=$stage/$name/$base-debug
    mkdir -p "$debug"
    (cd "$prefix/lib/debug$prefix" && find . \( -name '*.debug' -o -name '*.dSYM' \) -prune -print) |
      while IFS= read -r f; do
        rel=${f#./}
        rel=${rel#lib/vst3/}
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
