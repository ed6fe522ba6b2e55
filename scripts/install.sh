#!/usr/bin/env bash
# Installs the plug-in bundle and qvhost from the Linux build, stripped:
#   --user    (default) ~/.vst3/qv_vibrato_fx.vst3 and ~/.local/bin/qvhost,
#             the factory presets in ~/.vst3/presets/Kelvidor/Quorvel vibrato example/
#   --system  /usr/local/lib/vst3/qv_vibrato_fx.vst3 and /usr/local/bin/qvhost,
#             the presets in /usr/local/share/vst3/presets/... (as root, or through sudo)
#   --uninstall  removes exactly the files and folders the install made,
#             as listed in its manifest, and nothing else
# Builds the Linux bundle first when it is not there. QV_BUILD_DIR names
# another build folder (default build/linux).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$src/build/linux}
bundle=qv_vibrato_fx.vst3

mode=user
uninstall=0
for arg in "$@"; do
  case "$arg" in
    --user) mode=user ;;
    --system) mode=system ;;
    --uninstall) uninstall=1 ;;
    *) echo "usage: $0 [--user | --system] [--uninstall]" >&2; exit 2 ;;
  esac
done

# Build first where needed, as the calling user: a system install runs
# again through sudo with QV_BUILD_DIR set, and builds nothing there.
if [ "$uninstall" -eq 0 ] && { [ ! -d "$build/$bundle" ] || [ ! -x "$build/host/qvhost" ]; }; then
  if [ -n "${QV_BUILD_DIR:-}" ]; then
    echo "install.sh: $build has no built bundle and qvhost" >&2
    exit 1
  fi
  (cd "$src" && cmake --preset linux >/dev/null && cmake --build --preset linux -j "${QV_JOBS:-$(nproc)}")
fi

if [ "$mode" = system ]; then
  if [ "$(id -u)" -ne 0 ]; then
    exec sudo QV_BUILD_DIR="$build" bash "$0" "$@"
  fi
  vst3_dir=/usr/local/lib/vst3
  bin_dir=/usr/local/bin
  presets_dir=/usr/local/share/vst3/presets
  manifest=/usr/local/share/qv_vibrato_fx/install-manifest.txt
else
  vst3_dir=$HOME/.vst3
  bin_dir=$HOME/.local/bin
  presets_dir=$HOME/.vst3/presets
  manifest=${XDG_DATA_HOME:-$HOME/.local/share}/qv_vibrato_fx/install-manifest.txt
fi

# Removes what the manifest lists: files first, then the folders the
# install created, deepest first and only when empty. Paths outside the two
# install folders are never touched.
inside_install_folders() {
  case "$1" in
    */../* | */..) return 1 ;;
    "$vst3_dir" | "$vst3_dir"/* | "$bin_dir" | "$bin_dir"/* | "$presets_dir" | "$presets_dir"/*) return 0 ;;
    *) return 1 ;;
  esac
}
remove_installed() {
  [ -f "$manifest" ] || return 0
  local kind path
  while IFS=' ' read -r kind path; do
    [ "$kind" = file ] || continue
    if ! inside_install_folders "$path"; then
      echo "install.sh: ignoring $path in $manifest: not in $vst3_dir, $bin_dir or $presets_dir" >&2
      continue
    fi
    rm -f -- "$path"
  done <"$manifest"
  grep '^dir ' "$manifest" | cut -d' ' -f2- | sort -r | while IFS= read -r path; do
    if inside_install_folders "$path"; then rmdir -- "$path" 2>/dev/null || true; fi
  done
  # The manifest's own folders, those the install made.
  local made
  made=$(sed -n 's/^manifest-dir //p' "$manifest" | sort -r)
  rm -f -- "$manifest"
  while IFS= read -r path; do
    case "$manifest" in "$path"/*) rmdir -- "$path" 2>/dev/null || true ;; esac
  done <<<"$made"
}

if [ "$uninstall" -eq 1 ]; then
  if [ ! -f "$manifest" ]; then
    echo "install.sh: nothing installed ($manifest not found)" >&2
    exit 1
  fi
  remove_installed
  echo "uninstalled from $vst3_dir and $bin_dir"
  exit 0
fi

# The install rules give the stripped files; they are copied from a staging
# prefix so each one can be recorded.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" --component plugin >/dev/null
cmake --install "$build" --prefix "$stage" --component host >/dev/null

remove_installed
made=()
dir=$(dirname "$manifest")
while [ ! -d "$dir" ]; do made+=("$dir"); dir=$(dirname "$dir"); done
mkdir -p "$(dirname "$manifest")"
: >"$manifest.new"
for dir in "${made[@]}"; do echo "manifest-dir $dir" >>"$manifest.new"; done
# Each folder on the way that does not exist yet is recorded as made here.
make_dir() {
  local dir=$1
  [ -d "$dir" ] && return 0
  make_dir "$(dirname "$dir")"
  mkdir -- "$dir"
  echo "dir $dir" >>"$manifest.new"
}
place() { # FROM TO
  make_dir "$(dirname "$2")"
  cp -p -- "$1" "$2"
  echo "file $2" >>"$manifest.new"
}
(cd "$stage/lib/vst3" && find "$bundle" -type f | sort) | while IFS= read -r f; do
  place "$stage/lib/vst3/$f" "$vst3_dir/$f"
done
place "$stage/bin/qvhost" "$bin_dir/qvhost"
# The factory presets, in the preset folder hosts scan for this vendor and plug-in.
if [ -d "$stage/share/vst3/presets" ]; then
  (cd "$stage/share/vst3/presets" && find . -type f | sed 's|^\./||' | sort) | while IFS= read -r f; do
    place "$stage/share/vst3/presets/$f" "$presets_dir/$f"
  done
fi
# (Further install components map onto their per-user or system folders here.)
mv "$manifest.new" "$manifest"
echo "installed $vst3_dir/$bundle and $bin_dir/qvhost (manifest: $manifest)"
