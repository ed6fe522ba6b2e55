#!/usr/bin/env bash
# Builds libsndfile with FLAC, Ogg, Vorbis and Opus for Windows x86-64 from
# Debian's own source packages, with mingw-w64, as static libraries that
# qvhost.exe links: .cache/mingw-sndfile/prefix, which the Windows toolchain
# file looks in. The sources are pinned by name, version and SHA-256 in
# cmake/toolchains/mingw-sndfile/sources.sha256; nothing is unpacked or built
# before every file matches its sum. A cache built from the same pin, script
# and toolchain is reused.
# The sources come through apt-get with a configuration of its own (the
# deb-src form of this machine's Debian sources, its own lists and cache),
# so the machine's apt setup is left as it is. MPEG (MP3) is left out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pin=$root/cmake/toolchains/mingw-sndfile/sources.sha256
toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
cache=$root/.cache/mingw-sndfile
prefix=$cache/prefix
jobs=${QV_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8

stamp=$(cat "$pin" "$0" "$toolchain" | sha256sum | cut -c1-64)
if [ -f "$prefix/lib/pkgconfig/sndfile.pc" ] && [ "$(cat "$cache/stamp" 2>/dev/null)" = "$stamp" ]; then
  echo "mingw libsndfile: reusing $prefix"
  exit 0
fi
echo "=== building libsndfile for Windows from Debian's sources into $prefix ==="
rm -rf "$cache"
mkdir -p "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial" "$cache/apt/sources" "$cache/downloads" \
  "$cache/src" "$cache/build"
touch "$cache/apt/status"

# The deb-src entries of this machine's Debian sources: deb822 files with
# their Types line changed, one-line entries with deb- made deb-src.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  case "$f" in
    *.sources) sed 's/^Types:.*/Types: deb-src/' "$f" >"$cache/apt/sources/$(basename "$f")" ;;
    *) sed -n 's/^deb[[:space:]]/deb-src /p' "$f" >"$cache/apt/sources/$(basename "$f")" ;;
  esac
done
cat >"$cache/apt/apt.conf" <<EOF
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$cache/apt/sources";
Dir::State "$cache/apt";
Dir::State::Lists "$cache/apt/lists";
Dir::State::status "$cache/apt/status";
Dir::Cache "$cache/apt/cache";
APT::Sandbox::User "root";
EOF
export APT_CONFIG=$cache/apt/apt.conf

# NAME=VERSION of each pinned source package, from its .dsc file's name.
mapfile -t wanted < <(sed -n 's/^[0-9a-f]\{64\}  \([^_]*\)_\(.*\)\.dsc$/\1=\2/p' "$pin")
apt-get update -qq
(cd "$cache/downloads" && apt-get source -qq --download-only "${wanted[@]}")
# Every file the pin names, with its sum, and no file it does not name.
(cd "$cache/downloads" && sha256sum --strict --quiet -c "$pin")
extra=$(cd "$cache/downloads" && ls | grep -vxF -f <(awk '{print $2}' "$pin") || true)
if [ -n "$extra" ]; then
  echo "mingw libsndfile: files that the pin does not name: $extra" >&2
  exit 1
fi

# One package: unpacked with Debian's patches, configured, built, installed.
build() {
  local name=$1
  shift
  local dsc
  dsc=$(ls "$cache/downloads/${name}"_*.dsc)
  # The pin above vouches for the files; dpkg-source checks them against the
  # .dsc again (it cannot check the uploader's signature without Debian's
  # keyring, and says so in the log).
  dpkg-source -x "$dsc" "$cache/src/$name" >"$cache/build/$name.log" 2>&1 \
    || { tail -30 "$cache/build/$name.log" >&2; exit 1; }
  # Opus's release tarball lacks this file, which only picks a default build
  # type; the type is given here.
  [ "$name" != opus ] || touch "$cache/src/$name/opus_buildtype.cmake"
  cmake -S "$cache/src/$name" -B "$cache/build/$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    -DCMAKE_C_FLAGS="-ffp-contract=off" -DCMAKE_CXX_FLAGS="-ffp-contract=off" "$@" >>"$cache/build/$name.log" 2>&1 \
    || { tail -30 "$cache/build/$name.log" >&2; exit 1; }
  cmake --build "$cache/build/$name" -j "$jobs" >>"$cache/build/$name.log" 2>&1 \
    && cmake --install "$cache/build/$name" >>"$cache/build/$name.log" 2>&1 \
    || { tail -30 "$cache/build/$name.log" >&2; exit 1; }
  echo "built $(basename "$dsc" .dsc)"
}
build libogg -DINSTALL_DOCS=OFF
build libvorbis
build flac -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF \
  -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
build opus -DOPUS_STACK_PROTECTOR=OFF -DOPUS_BUILD_PROGRAMS=OFF
build libsndfile -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF -DENABLE_MPEG=OFF \
  -DINSTALL_MANPAGES=OFF -DENABLE_EXTERNAL_LIBS=ON -DCMAKE_C_FLAGS="-ffp-contract=off -DFLAC__NO_DLL"
rm -rf "$cache/src" "$cache/build" "$cache/apt/lists"
echo "$stamp" >"$cache/stamp"
