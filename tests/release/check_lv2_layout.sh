#!/usr/bin/env bash
# Where a build installs an LV2 bundle (<prefix>/lib/lv2/qv_vibrato_fx.lv2),
# the release takes it: the Linux archive holds it beside the VST 3 bundle
# and its INSTALL.txt says where it goes; the plug-in package holds it in
# /usr/lib/lv2/. Without one, neither says LV2: shown with a stand-in, a
# build folder whose install runs BUILD_DIR's rules and drops the LV2 bundle.
# Usage: check_lv2_layout.sh SOURCE_DIR BUILD_DIR
set -u
export LC_ALL=C
src=$1
build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL $*"; status=1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
base=qv_vibrato_fx-$version-linux-x86_64

standin=$scratch/build-without-lv2
mkdir -p "$standin"
cp "$build/CMakeCache.txt" "$standin/"
cat >"$standin/cmake_install.cmake" <<CMAKE
include("$build/cmake_install.cmake")
file(REMOVE_RECURSE "\${CMAKE_INSTALL_PREFIX}/lib/lv2")
CMAKE

for case in with without; do
  dir=$build
  [ "$case" = with ] || dir=$standin
  out=$scratch/$case
  if ! bash "$src/scripts/release.sh" --no-build --out "$out" "linux-x86_64=$dir" >"$scratch/$case.log" 2>&1; then
    cat "$scratch/$case.log"
    fail "release.sh $case an LV2 bundle"
    continue
  fi
  listing=$(tar tzf "$out/$base.tar.gz")
  notes=$(tar xzf "$out/$base.tar.gz" -O "$base/INSTALL.txt")
  deb=$(dpkg-deb -c "$out/qv-vibrato-fx_${version}_amd64.deb")
  if [ "$case" = with ]; then
    grep -qx "$base/qv_vibrato_fx.lv2/manifest.ttl" <<<"$listing" || fail "the archive lacks $base/qv_vibrato_fx.lv2/"
    grep -q '~/.lv2/' <<<"$notes" && grep -q '/usr/local/lib/lv2/' <<<"$notes" \
      || fail "INSTALL.txt does not say where the LV2 bundle goes"
    grep -q ' \./usr/lib/lv2/qv_vibrato_fx\.lv2/manifest\.ttl$' <<<"$deb" || fail "the package lacks /usr/lib/lv2/qv_vibrato_fx.lv2/"
    dpkg-deb -f "$out/qv-vibrato-fx_${version}_amd64.deb" Description | grep -q 'VST 3 and LV2' \
      || fail "the package description does not name LV2"
  else
    grep -q 'lv2' <<<"$listing$deb" && fail "an archive or package without an LV2 bundle names one"
    grep -qi 'lv2' <<<"$notes" && fail "INSTALL.txt speaks of an LV2 bundle the archive does not hold"
  fi
  [ "$status" -ne 0 ] || echo "ok $case an LV2 bundle: archive, INSTALL.txt and package agree"
done
exit $status
