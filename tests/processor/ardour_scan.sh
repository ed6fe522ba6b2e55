#!/usr/bin/env bash
# A real DAW's scanner loads the bundle: Ardour's VST 3 scanner must write a
# cache entry that names our effect class with one audio input and output.
# The scanner exits 0 even when a module fails, so the cache file decides.
# Skipped (exit 77) where Ardour is not installed: only the full test setup
# (scripts/install-deps.sh all) brings it.
# Usage: ardour_scan.sh BUNDLE.vst3
set -euo pipefail

bundle=$(realpath "$1")
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if [ ! -x "$scanner" ]; then
  echo "SKIP: $scanner not found; install Debian's ardour (scripts/install-deps.sh all)" >&2
  exit 77
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME="$home" XDG_CACHE_HOME="$home/cache" LD_LIBRARY_PATH=/usr/lib/ardour7 \
  "$scanner" -f "$bundle" >"$home/scan.log" 2>&1 || true

# The scanner names its cache file after the sha1 of the module binary's path.
module="$bundle/Contents/x86_64-linux/$(basename "$bundle" .vst3).so"
cache="$home/cache/ardour7/vst/$(printf '%s' "$module" | sha1sum | cut -d' ' -f1).v3i"
if [ ! -f "$cache" ]; then
  echo "FAIL: no cache file $cache; scanner said:" >&2
  cat "$home/scan.log" >&2
  exit 1
fi

fail=0
expect() {
  if ! grep -q -- "$1" "$cache"; then
    echo "FAIL: cache entry lacks $1" >&2
    fail=1
  fi
}
expect "module=\"$module\""
expect '<VST3Info [^>]*name="Quorvel vibrato example"'
expect '<VST3Info [^>]*n_inputs="1"'
expect '<VST3Info [^>]*n_outputs="1"'
if [ "$fail" -ne 0 ]; then
  cat "$cache" >&2
  exit 1
fi
echo "ok: $cache"
