#!/usr/bin/env bash
# A real DAW finds our factory presets where the install puts them and loads
# them: Ardour 7, run headless (its Lua session tool on the dummy audio
# backend), must find every preset of the install by name in the preset
# folder and, loading it, show the plain values that qvhost preset show
# reports for the file.
#   user    the presets copied to ~/.vst3/presets/Kelvidor/Quorvel vibrato example/
#           (a temporary HOME), as a per-user install places them
#   shared  the install prefix's share/ seen at /usr/local/share, in a mount
#           namespace of this test alone; exits 77 (skipped) where the system
#           allows no such namespace
# Usage: ardour_presets.sh user|shared BUILD_DIR QVHOST
set -euo pipefail

mode=$1
build=$(realpath "$2")
qvhost=$3
bundle=$build/qv_vibrato_fx.vst3
folder="Kelvidor/Quorvel vibrato example"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if [ ! -x "$scanner" ] || ! command -v ardour7-lua >/dev/null; then
  # Only the full test setup brings Ardour (not the README's build command).
  echo "SKIP: Ardour 7 not found; install Debian's ardour (scripts/install-deps.sh all)" >&2
  exit 77
fi
if [ "$mode" = shared ] && ! unshare -m --propagation private true 2>/dev/null; then
  echo "skipped: no private mount namespace here (needs root)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home/.vst3"
cp -R "$bundle" "$home/.vst3/"
# Ardour takes a scan result only when it is newer than the module, to the second.
find "$home/.vst3" -exec touch -d '1 hour ago' {} +
cmake --install "$build" --prefix "$work/prefix" --component plugin >/dev/null
installed="$work/prefix/share/vst3/presets/$folder"
if [ "$mode" = user ]; then
  mkdir -p "$home/.vst3/presets"
  cp -R "$work/prefix/share/vst3/presets/Kelvidor" "$home/.vst3/presets/"
fi

# Expected: each installed preset's name and its values as qvhost reads them.
: >"$work/expected"
names=()
for file in "$installed"/*.vstpreset; do
  name=$(basename "$file" .vstpreset)
  names+=("$name")
  values=$("$qvhost" preset show "$file" "$bundle" | sed -n 's/.*(plain value \(.*\))$/\1/p' | tr '\n' ' ')
  echo "$name: ${values% }" >>"$work/expected"
  count=$(wc -w <<<"$values")  # as many values as the plug-in has parameters
done
if [ ${#names[@]} -eq 0 ]; then
  echo "FAIL: the install put no presets into $installed" >&2
  exit 1
fi

export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$home/.vst3/qv_vibrato_fx.vst3" >"$work/scan.log" 2>&1 || true

{
  echo 'AudioEngine:set_backend("None (Dummy)", "", "")'
  echo "local s = create_session([[$work/session]], 'session', 48000)"
  echo 'local proc = ARDOUR.LuaAPI.new_plugin(s, "Quorvel vibrato example", ARDOUR.PluginType.VST3, "")'
  echo 'if proc:isnil() then print("no plug-in") return end'
  echo 'local plug = proc:to_insert():plugin(0)'
  echo 'local function value(i) return string.format("%.7g", ARDOUR.LuaAPI.get_processor_param(proc, i, true)) end'
  echo 'local function values(n) local t = {} for i = 0, n - 1 do t[#t + 1] = value(i) end return table.concat(t, " ") end'
  for name in "${names[@]}"; do
    echo "local p = plug:preset_by_label([[$name]])"
    echo "if p and p.valid and plug:load_preset(p) then print([[$name]] .. ': ' .. values($count))"
    echo "else print([[$name]] .. ': not found') end"
  done
} >"$work/load.lua"

run_ardour() {
  if [ "$mode" = shared ]; then
    unshare -m --propagation private sh -c 'mount --bind "$1/prefix/share" /usr/local/share && ardour7-lua "$1/load.lua"' \
      sh "$work"
  else
    ardour7-lua "$work/load.lua"
  fi
}
run_ardour >"$work/ardour.log" 2>&1 || true
grep -E '^[^[].*: ' "$work/ardour.log" | grep -v '^Error' >"$work/found" || true

if ! diff -u "$work/expected" "$work/found"; then
  echo "FAIL: Ardour's presets differ from the install's (- expected, + Ardour); Ardour said:" >&2
  cat "$work/ardour.log" "$work/scan.log" >&2
  exit 1
fi
echo "ok: Ardour loads all ${#names[@]} presets from the $mode folder with their values"
cat "$work/found"
