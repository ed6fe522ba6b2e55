#!/usr/bin/env bash
# Joins the Linux bundles of several machines into one bundle folder, as hosts
# accept it: Contents/x86_64-linux, Contents/aarch64-linux, ... side by side,
# and the rest of Contents (Resources and the like) taken from the first.
# Usage: make-linux-bundle.sh OUT.vst3 BUNDLE.vst3...
# For instance, after building the linux and linux-aarch64 presets:
#   bash scripts/make-linux-bundle.sh build/linux-all/qv_vibrato_fx.vst3 \
#     build/linux/qv_vibrato_fx.vst3 build/linux-aarch64/qv_vibrato_fx.vst3
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 OUT.vst3 BUNDLE.vst3..." >&2
  exit 2
fi
out=${1%/}
shift
name=$(basename "$out")
case "$name" in
  *.vst3) ;;
  *) echo "$out: the bundle folder's name must end in .vst3" >&2; exit 2 ;;
esac
for bundle in "$@"; do
  bundle=${bundle%/}
  # The binaries are named after the folder, so all names must agree.
  [ "$(basename "$bundle")" = "$name" ] || { echo "$bundle: not named $name" >&2; exit 2; }
  [ -d "$bundle/Contents" ] || { echo "$bundle: no Contents folder" >&2; exit 2; }
  [ "$(realpath -m "$bundle")" != "$(realpath -m "$out")" ] || { echo "$out is one of the inputs" >&2; exit 2; }
done

# An existing OUT is replaced only when it is a bundle folder itself.
if [ -e "$out" ] && [ ! -d "$out/Contents" ]; then
  echo "$out exists and is not a bundle folder; not replacing it" >&2
  exit 2
fi
rm -rf "$out"
mkdir -p "$out/Contents"
first=yes
for bundle in "$@"; do
  for entry in "${bundle%/}"/Contents/*; do
    part=$(basename "$entry")
    case "$part" in
      *-linux)
        if [ -e "$out/Contents/$part" ]; then echo "$part comes from two bundles" >&2; exit 2; fi
        cp -a "$entry" "$out/Contents/" ;;
      *) if [ $first = yes ]; then cp -a "$entry" "$out/Contents/"; fi ;;
    esac
  done
  first=no
done
echo "$out: $(cd "$out/Contents" && ls -d -- *-linux | tr '\n' ' ')"
