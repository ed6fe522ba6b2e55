#!/usr/bin/env bash
# Installs the plug-in bundles and qvhost, stripped:
#   --user    (default) ~/.vst3/qv_vibrato_fx.vst3, ~/.lv2/qv_vibrato_fx.lv2
#             and ~/.local/bin/qvhost, the factory presets in
#             ~/.vst3/presets/Kelvidor/Quorvel vibrato example/
#   --system  /usr/local/lib/vst3/qv_vibrato_fx.vst3,
#             /usr/local/lib/lv2/qv_vibrato_fx.lv2 and /usr/local/bin/qvhost,
#             the presets in /usr/local/share/vst3/presets/... (as root, or
#             through sudo)
#   --uninstall  removes exactly the files and folders the install made, as
#             listed in its manifest, and nothing else (after an install that
#             failed, what the last one that worked made)
# From the source tree it installs the Linux build (building it first when
# it is not there; QV_BUILD_DIR names another build folder, default
# build/linux), with the LV2 bundle when the build has one. From an unpacked
# release archive, where it sits beside qv_vibrato_fx.vst3/ and qvhost, it
# builds nothing and installs what is there.
#
# All or nothing: every new file is first copied beside its destination
# under a hidden name, and only when all of them are whole are they renamed
# into place, the older files kept aside until then; a failure (a full disk,
# say) leaves the older install as it was, manifest included.
# Symlinks: the install folders themselves (~/.vst3, ~/.local/bin, ...) may
# be links, and are followed. Below them, install.sh never writes or removes
# through a link: an install refuses, touching nothing, when a file or folder
# it would make is a symlink (a bundle linked to a build folder, qvhost linked
# to another tool), and --uninstall leaves such a link and what it leads to.
# The manifest holds NUL-separated records, so any byte in a path survives.
set -euo pipefail
bundle=qv_vibrato_fx.vst3
lv2=qv_vibrato_fx.lv2
manifest_header="qv-install-manifest 2"

# The folder of this script; the trailing x keeps a name that ends in a newline.
here=$(cd -- "$(dirname -- "$0")" && pwd && echo x)
here=${here%$'\n'x}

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

archive=0
[ -d "$here/$bundle" ] && [ -f "$here/qvhost" ] && archive=1
if [ $archive -eq 0 ]; then
  src=${here%/*}
  build=${QV_BUILD_DIR:-$src/build/linux}
  # Build first where needed, as the calling user: a system install runs
  # again through sudo with QV_BUILD_DIR set, and builds nothing there.
  if [ "$uninstall" -eq 0 ] && { [ ! -d "$build/$bundle" ] || [ ! -x "$build/host/qvhost" ]; }; then
    if [ -n "${QV_BUILD_DIR:-}" ]; then
      echo "install.sh: $build has no built bundle and qvhost" >&2
      exit 1
    fi
    (cd "$src" && cmake --preset linux >/dev/null && cmake --build --preset linux -j "${QV_JOBS:-$(nproc)}")
  fi
fi

if [ "$mode" = system ]; then
  if [ "$(id -u)" -ne 0 ]; then
    if [ $archive -eq 1 ]; then exec sudo bash "$0" "$@"; fi
    exec sudo QV_BUILD_DIR="$build" bash "$0" "$@"
  fi
  vst3_dir=/usr/local/lib/vst3
  lv2_dir=/usr/local/lib/lv2
  bin_dir=/usr/local/bin
  presets_dir=/usr/local/share/vst3/presets
  manifest=/usr/local/share/qv_vibrato_fx/install-manifest.txt
else
  vst3_dir=$HOME/.vst3
  lv2_dir=$HOME/.lv2
  bin_dir=$HOME/.local/bin
  presets_dir=$HOME/.vst3/presets
  manifest=${XDG_DATA_HOME:-$HOME/.local/share}/qv_vibrato_fx/install-manifest.txt
fi
manifest_dir=${manifest%/*}
bases=("$presets_dir" "$vst3_dir" "$lv2_dir" "$bin_dir") # the longest first where one holds another

# The install folder PATH lies in (set as `base`); false for any other path.
base_of() {
  case "$1" in */../* | */.. | */./* | */.) return 1 ;; esac
  local b
  for b in "${bases[@]}"; do
    case "$1" in "$b"/?*) base=$b; return 0 ;; esac
  done
  return 1
}
# False, with `link` set, when something on the way from PATH's install
# folder to PATH (itself included) is a symlink.
no_link_below() {
  local path=$1 rest at part
  base_of "$path" || return 0
  rest=${path#"$base"/}
  at=$base
  while :; do
    part=${rest%%/*}
    at=$at/$part
    if [ -L "$at" ]; then link=$at; return 1; fi
    [ "$part" = "$rest" ] && return 0
    rest=${rest#*/}
  done
}

# The manifest as two lists, kinds (file, dir, manifest-dir) and paths;
# reads the NUL-separated records, and the lines of an older install's
# manifest ("KIND PATH" a line).
m_kinds=()
m_paths=()
read_manifest() {
  m_kinds=()
  m_paths=()
  [ -f "$manifest" ] || return 0
  local first='' kind path
  IFS= read -r -d '' first <"$manifest" || true
  if [ "$first" = "$manifest_header" ]; then
    {
      IFS= read -r -d '' first
      while IFS= read -r -d '' kind && IFS= read -r -d '' path; do
        m_kinds+=("$kind")
        m_paths+=("$path")
      done
    } <"$manifest"
  else
    while IFS=' ' read -r kind path; do
      m_kinds+=("$kind")
      m_paths+=("$path")
    done <"$manifest"
  fi
}

# A folder an install may have made: an install folder, one below it, or
# one on the way to it or to the manifest (made when it was missing).
made_here() {
  local b
  for b in "${bases[@]}" "$manifest_dir"; do
    case "$b/" in "$1"/*) return 0 ;; esac
  done
  base_of "$1"
}

# Removes the files the manifest lists. Paths outside the install folders,
# and paths that lead through a symlink, are never touched.
remove_files() {
  local i path left=0
  for i in "${!m_kinds[@]}"; do
    [ "${m_kinds[$i]}" = file ] || continue
    path=${m_paths[$i]}
    if ! base_of "$path"; then
      echo "install.sh: ignoring $path in $manifest: not in ${bases[*]}" >&2
      continue
    fi
    if ! no_link_below "$path"; then
      echo "install.sh: left $path: $link is a symlink now, not what the install made" >&2
      continue
    fi
    if [ -e "$path" ] && ! rm -f -- "$path"; then left=1; fi
  done
  return $left
}

# Then the folders the install made, deepest first and only when empty.
remove_folders() {
  local i path dirs=()
  for i in "${!m_kinds[@]}"; do
    path=${m_paths[$i]}
    case "${m_kinds[$i]}" in
      dir | manifest-dir) if made_here "$path" && no_link_below "$path"; then dirs+=("$path"); fi ;;
    esac
  done
  [ ${#dirs[@]} -gt 0 ] || return 0
  # A longer path sorts after the folder it is in.
  while IFS= read -r -d '' path; do
    if [ ! -L "$path" ]; then rmdir -- "$path" 2>/dev/null || true; fi
  done < <(printf '%s\0' "${dirs[@]}" | sort -rz)
}

if [ "$uninstall" -eq 1 ]; then
  if [ ! -f "$manifest" ]; then
    echo "install.sh: nothing installed ($manifest not found)" >&2
    exit 1
  fi
  read_manifest
  if ! remove_files; then
    echo "install.sh: some files could not be removed; $manifest still lists them" >&2
    exit 1
  fi
  rm -f -- "$manifest"
  remove_folders
  echo "uninstalled from $vst3_dir, $lv2_dir and $bin_dir"
  exit 0
fi

# What goes where: source files and their destinations.
stage=$(mktemp -d)
staged=()  # hidden copies beside their destinations
made=()    # folders made by this run
aside=()   # older files moved aside, and the names they had
placed=()  # destinations put in place by this run
cleanup() {
  local i
  for i in "${!placed[@]}"; do rm -f -- "${placed[$i]}"; done
  for ((i = 0; i < ${#aside[@]}; i += 2)); do mv -f -T -- "${aside[$i]}" "${aside[$i + 1]}"; done
  for i in "${!staged[@]}"; do rm -f -- "${staged[$i]}"; done
  for ((i = ${#made[@]} - 1; i >= 0; i--)); do rmdir -- "${made[$i]}" 2>/dev/null || true; done
  rm -rf -- "$stage"
}
trap 'cleanup' EXIT
fail() {
  echo "install.sh: $*; nothing was changed" >&2
  exit 1
}

if [ $archive -eq 1 ]; then
  from_vst3=$here/$bundle
  from_qvhost=$here/qvhost
  from_lv2=$here/$lv2
  [ -d "$from_lv2" ] || from_lv2=$here/lib/lv2/$lv2
  from_presets=$here/share/vst3/presets
else
  # The install rules give the stripped files.
  cmake --install "$build" --prefix "$stage" --component plugin >/dev/null || fail "cmake --install of $build failed"
  cmake --install "$build" --prefix "$stage" --component host >/dev/null || fail "cmake --install of $build failed"
  from_vst3=$stage/lib/vst3/$bundle
  from_qvhost=$stage/bin/qvhost
  from_lv2=$stage/lib/lv2/$lv2
  [ -d "$from_lv2" ] || from_lv2=$build/$lv2
  from_presets=$stage/share/vst3/presets
fi
[ -d "$from_vst3" ] && [ -f "$from_qvhost" ] || fail "no $bundle and qvhost to install"

plan_from=()
plan_to=()
plan_folder() { # FROM-FOLDER TO-FOLDER
  local f
  [ -d "$1" ] || return 0
  while IFS= read -r -d '' f; do
    plan_from+=("$1/$f")
    plan_to+=("$2/$f")
  done < <(cd -- "$1" && find . -type f -printf '%P\0' | sort -z)
}
plan_folder "$from_vst3" "$vst3_dir/$bundle"
plan_folder "$from_lv2" "$lv2_dir/$lv2"
plan_from+=("$from_qvhost")
plan_to+=("$bin_dir/qvhost")
# The factory presets, in the preset folder hosts scan for this vendor and plug-in.
plan_folder "$from_presets" "$presets_dir"

# Before anything is written: no symlink below the install folders, and no
# folder where a file goes.
for to in "${plan_to[@]}"; do
  if ! no_link_below "$to"; then
    fail "$link is a symlink (to $(readlink -- "$link")); install.sh never writes through one: remove the link and run it again"
  fi
  if [ -d "$to" ]; then fail "$to is a folder"; fi
done
for to in "$manifest_dir" "$manifest"; do
  if [ -L "$to" ]; then fail "$to is a symlink (to $(readlink -- "$to")); install.sh never writes through one"; fi
done

# Each folder on the way that does not exist yet is made, and recorded.
make_dir() {
  local dir=$1
  [ -d "$dir" ] && return 0
  make_dir "${dir%/*}"
  mkdir -- "$dir" || fail "cannot make $dir"
  made+=("$dir")
}
for i in "${!plan_to[@]}"; do
  to=${plan_to[$i]}
  make_dir "${to%/*}"
  temp=$(mktemp -- "${to%/*}/.qv-new.XXXXXX") || fail "cannot write into ${to%/*}"
  staged+=("$temp")
  cp -p -- "${plan_from[$i]}" "$temp" || fail "cannot copy ${plan_from[$i]} to ${to%/*}"
done

# The new manifest: the folders made by this run and those an older install
# made that are still there, then every file.
read_manifest
make_dir "$manifest_dir"
records=()
for i in "${!m_kinds[@]}"; do
  case "${m_kinds[$i]}" in
    dir | manifest-dir) if [ -d "${m_paths[$i]}" ]; then records+=(dir "${m_paths[$i]}"); fi ;;
  esac
done
for dir in "${made[@]}"; do records+=(dir "$dir"); done
for to in "${plan_to[@]}"; do records+=(file "$to"); done
new_manifest=$(mktemp -- "$manifest_dir/.qv-new.XXXXXX") || fail "cannot write into $manifest_dir"
staged+=("$new_manifest")
printf '%s\0' "$manifest_header" "${records[@]}" >"$new_manifest" || fail "cannot write $new_manifest"

# Everything is whole: into place, each older file moved aside first.
for i in "${!plan_to[@]}"; do
  to=${plan_to[$i]}
  if [ -e "$to" ]; then
    mv -f -T -- "$to" "${staged[$i]}.older" || fail "cannot move $to aside"
    aside+=("${staged[$i]}.older" "$to")
  fi
  mv -f -T -- "${staged[$i]}" "$to" || fail "cannot put $to in place"
  placed+=("$to")
done
mv -f -T -- "$new_manifest" "$manifest" || fail "cannot write $manifest"

# Done: nothing to undo. The older files go, and what only the older
# install had.
placed=()
staged=()
made=()
for ((i = 0; i < ${#aside[@]}; i += 2)); do rm -f -- "${aside[$i]}"; done
aside=()
declare -A now=()
for to in "${plan_to[@]}"; do now[$to]=1; done
for i in "${!m_kinds[@]}"; do
  path=${m_paths[$i]}
  if [ "${m_kinds[$i]}" = file ] && [ -z "${now[$path]:-}" ] && base_of "$path" && no_link_below "$path"; then
    rm -f -- "$path"
  fi
done
installed="$vst3_dir/$bundle"
[ -d "$from_lv2" ] && installed="$installed, $lv2_dir/$lv2"
echo "installed $installed and $bin_dir/qvhost (manifest: $manifest)"
