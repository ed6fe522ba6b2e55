#!/usr/bin/env bash
# scripts/install.sh against the homes and disks users have, each case in a
# scratch home (and, for --system and a small disk, in a mount namespace of
# its own where this runs as root and may mount):
# - symlinks below its folders (a bundle linked to a developer's build
#   folder, qvhost linked to another tool, /usr/local/bin/qvhost with
#   --system): install refuses and changes nothing, uninstall leaves the link
#   and what it leads to;
# - a HOME whose name holds a newline (and a tab and a backslash): install,
#   install again, uninstall, and the home is as it was;
# - a disk that fills half-way (a cp that fails part-way; a small tmpfs):
#   exit 1, the older install whole, no partial qvhost, and --uninstall
#   still removes what the older install made;
# - the LV2 bundle, from a build folder that has one, into ~/.lv2 and
#   /usr/local/lib/lv2, and removed by --uninstall;
# - the script at the top of an unpacked release archive: builds nothing,
#   installs what is there;
# - the manifest of the earlier install.sh (one "KIND PATH" a line) is read.
# Usage: check_install_script.sh SOURCE_DIR BUILD_DIR
set -u
export LC_ALL=C
src=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL $*"; status=1; }
ok() { echo "ok $*"; }
bundle=qv_vibrato_fx.vst3
so=$bundle/Contents/x86_64-linux/qv_vibrato_fx.so

# Every entry below a folder: type, name, link target, and a checksum of
# each file's bytes; names are printed escaped, so any byte shows.
snapshot() {
  (cd "$1" && find . -printf '%y %p -> %l\n' | sort | cat -A &&
    find . -type f -print0 | sort -z | xargs -0 -r sha256sum -b | cat -A)
}
# A home with another plug-in and another program in it, as users have.
new_home() { # NAME
  local home=$scratch/$1
  mkdir -p "$home/.vst3/other.vst3/Contents" "$home/.local/bin"
  echo other >"$home/.vst3/other.vst3/Contents/file"
  echo mine >"$home/.local/bin/mine"
  printf '%s' "$home"
}
run_install() { # HOME ARGS...
  local home=$1
  shift
  HOME=$home XDG_DATA_HOME="" QV_BUILD_DIR=${QV_BUILD_DIR:-$build} bash "$src/scripts/install.sh" "$@"
}
# As root, the whole check runs in a mount namespace of its own, with a
# tmpfs on /usr/local, so that --system installs and a small disk can be
# tried without touching the machine.
if [ -z "${QV_OWN_MOUNTS:-}" ] && [ "$(id -u)" -eq 0 ] &&
  unshare -m sh -c 'mount -t tmpfs none /usr/local' 2>/dev/null; then
  rm -rf "$scratch"
  exec unshare -m env QV_OWN_MOUNTS=1 bash "$0" "$@"
fi
can_mount=0
if [ -n "${QV_OWN_MOUNTS:-}" ] && mount -t tmpfs none /usr/local; then can_mount=1; fi

# --- symlinks below the install folders --------------------------------------
home=$(new_home links)
mkdir -p "$scratch/dev-build/$bundle/Contents/x86_64-linux" "$scratch/tools"
echo "the developer's own build" >"$scratch/dev-build/$so"
echo "another tool" >"$scratch/tools/qvhost"
developer=$(snapshot "$scratch/dev-build")
tools=$(snapshot "$scratch/tools")
ln -s "$scratch/dev-build/$bundle" "$home/.vst3/$bundle"
before=$(snapshot "$home")
run_install "$home" --user >/dev/null 2>"$scratch/err"
code=$?
if [ $code -eq 1 ] && [ "$(snapshot "$home")" = "$before" ] && [ "$(snapshot "$scratch/dev-build")" = "$developer" ] &&
  grep -qF "$home/.vst3/$bundle is a symlink (to $scratch/dev-build/$bundle); install.sh never writes through one" \
    "$scratch/err"; then
  ok "install with ~/.vst3/$bundle linked to a build folder: refused, nothing changed"
else
  fail "install with ~/.vst3/$bundle linked to a build folder: exit $code, $(cat "$scratch/err")"
fi
rm "$home/.vst3/$bundle"
ln -s "$scratch/tools/qvhost" "$home/.local/bin/qvhost"
before=$(snapshot "$home")
run_install "$home" --user >/dev/null 2>"$scratch/err"
code=$?
if [ $code -eq 1 ] && [ "$(snapshot "$home")" = "$before" ] && [ "$(snapshot "$scratch/tools")" = "$tools" ] &&
  grep -qF "$home/.local/bin/qvhost is a symlink" "$scratch/err"; then
  ok "install with ~/.local/bin/qvhost linked to another tool: refused, nothing changed"
else
  fail "install with ~/.local/bin/qvhost linked to another tool: exit $code, $(cat "$scratch/err")"
fi
rm "$home/.local/bin/qvhost"
mkdir -p "$home/.local/share" "$scratch/elsewhere"
ln -s "$scratch/elsewhere" "$home/.local/share/qv_vibrato_fx"
before=$(snapshot "$home")
run_install "$home" --user >/dev/null 2>"$scratch/err"
code=$?
if [ $code -eq 1 ] && [ "$(snapshot "$home")" = "$before" ] && [ -z "$(ls -A "$scratch/elsewhere")" ] &&
  grep -qF "$home/.local/share/qv_vibrato_fx is a symlink" "$scratch/err"; then
  ok "install with the manifest's folder linked elsewhere: refused, nothing changed"
else
  fail "install with the manifest's folder linked elsewhere: exit $code, $(cat "$scratch/err")"
fi
rm "$home/.local/share/qv_vibrato_fx"
rmdir "$home/.local/share"
# Installed, then the bundle folder swapped for a link: uninstall removes
# nothing through it.
run_install "$home" --user >/dev/null || fail "install.sh --user"
rm -r "$home/.vst3/$bundle"
ln -s "$scratch/dev-build/$bundle" "$home/.vst3/$bundle"
run_install "$home" --uninstall >/dev/null 2>"$scratch/err"
code=$?
if [ $code -eq 0 ] && [ "$(snapshot "$scratch/dev-build")" = "$developer" ] && [ -L "$home/.vst3/$bundle" ] &&
  [ ! -e "$home/.local/bin/qvhost" ] &&
  grep -qF "left $home/.vst3/$so: $home/.vst3/$bundle is a symlink" "$scratch/err"; then
  ok "uninstall with the bundle folder now a link: the link and the build folder kept, the rest removed"
else
  fail "uninstall through a link: exit $code, $(cat "$scratch/err"), $(ls -R "$scratch/dev-build")"
fi
if [ $can_mount -eq 1 ]; then
  echo "another tool" >"$scratch/tools/system-qvhost"
  mkdir -p /usr/local/bin
  ln -s "$scratch/tools/system-qvhost" /usr/local/bin/qvhost
  before=$(snapshot /usr/local)
  QV_BUILD_DIR=$build bash "$src/scripts/install.sh" --system >/dev/null 2>"$scratch/err"
  code=$?
  if [ $code -eq 1 ] && [ "$(snapshot /usr/local)" = "$before" ] &&
    [ "$(cat "$scratch/tools/system-qvhost")" = "another tool" ] &&
    grep -qF "/usr/local/bin/qvhost is a symlink" "$scratch/err"; then
    ok "install --system with /usr/local/bin/qvhost linked to another tool: refused, nothing changed"
  else
    fail "install --system with a linked /usr/local/bin/qvhost: exit $code, $(cat "$scratch/err")"
  fi
  rm /usr/local/bin/qvhost
  rmdir /usr/local/bin
else
  echo "skip --system: needs root and a mount namespace"
fi

# --- a HOME whose name holds a newline ---------------------------------------
home=$(new_home $'home\nwith a newline,\ta tab and a \\')
before=$(snapshot "$home")
run_install "$home" --user >/dev/null || fail "install.sh --user into a home with a newline"
run_install "$home" --user >/dev/null || fail "install.sh --user again into a home with a newline"
if "$home/.local/bin/qvhost" check "$home/.vst3/$bundle" >"$scratch/check.log" 2>&1; then
  ok "install into a home with a newline: qvhost checks the installed bundle"
else
  fail "install into a home with a newline: $(tail -3 "$scratch/check.log")"
fi
run_install "$home" --uninstall >/dev/null || fail "install.sh --uninstall from a home with a newline"
if [ "$(snapshot "$home")" = "$before" ]; then
  ok "uninstall from a home with a newline: the home as it was"
else
  fail "uninstall from a home with a newline left:"$'\n'"$(diff <(echo "$before") <(snapshot "$home"))"
fi

# --- the manifest of the earlier install.sh ----------------------------------
home=$(new_home older-manifest)
before=$(snapshot "$home")
run_install "$home" --user >/dev/null || fail "install.sh --user"
manifest=$home/.local/share/qv_vibrato_fx/install-manifest.txt
# The same records, one "KIND PATH" a line, as the earlier script wrote them.
tr '\0' '\n' <"$manifest" | tail -n +2 | paste -d ' ' - - >"$manifest.lines" && mv "$manifest.lines" "$manifest"
run_install "$home" --uninstall >/dev/null || fail "install.sh --uninstall with a manifest of lines"
if [ "$(snapshot "$home")" = "$before" ]; then
  ok "uninstall with the earlier script's manifest of lines: the home as it was"
else
  fail "uninstall with a manifest of lines left:"$'\n'"$(diff <(echo "$before") <(snapshot "$home"))"
fi

# --- a disk that fills half-way ----------------------------------------------
# The older install, told apart from the new one by a byte added to each file.
older_install() { # HOME
  run_install "$1" --user >/dev/null || fail "the older install"
  find "$1/.vst3/$bundle" "$1/.local/bin/qvhost" -type f -exec sh -c 'printf x >>"$1"' sh {} \;
}
full_disk() { # LABEL HOME HOME-BEFORE-ANY-INSTALL INSTALL-COMMAND...
  local label=$1 home=$2 empty=$3
  shift 3
  local older code
  older=$(snapshot "$home")
  "$@" >/dev/null 2>"$scratch/err"
  code=$?
  if [ $code -eq 1 ] && [ "$(snapshot "$home")" = "$older" ]; then
    ok "install on a disk that fills ($label): exit 1, the older install as it was, nothing partial left"
  else
    fail "install on a disk that fills ($label): exit $code, $(cat "$scratch/err")"$'\n'"$(diff <(echo "$older") <(snapshot "$home"))"
  fi
  run_install "$home" --uninstall >/dev/null 2>"$scratch/err" || fail "uninstall after a failed install: $(cat "$scratch/err")"
  if [ "$(snapshot "$home")" = "$empty" ]; then
    ok "uninstall after the failed install ($label): what the older install made is gone"
  else
    fail "uninstall after the failed install ($label) left:"$'\n'"$(diff <(echo "$empty") <(snapshot "$home"))"
  fi
}
# A cp that writes half of qvhost, then finds the disk full.
mkdir -p "$scratch/fake-bin"
printf '%s\n' '#!/bin/sh' '# cp -p -- FROM TO' 'case "$3" in' '  */qvhost)' \
  '    head -c $(($(stat -c %s "$3") / 2)) "$3" >"$4"' \
  '    echo "cp: error writing '"'"'$4'"'"': No space left on device" >&2' '    exit 1 ;;' 'esac' \
  'exec /bin/cp "$@"' >"$scratch/fake-bin/cp"
chmod +x "$scratch/fake-bin/cp"
home=$(new_home full-cp)
empty=$(snapshot "$home")
older_install "$home"
full_disk "a cp that fails half-way" "$home" "$empty" \
  env PATH="$scratch/fake-bin:$PATH" HOME="$home" XDG_DATA_HOME= QV_BUILD_DIR="$build" bash "$src/scripts/install.sh" --user
if [ $can_mount -eq 1 ]; then
  # Room for the older install and a part of the new one.
  home=$(new_home full-tmpfs)
  older_install "$home"
  size=$(($(du -sk "$home" | cut -f1) * 3 / 2))
  rm -rf "$home"
  mkdir -p "$home"
  mount -t tmpfs -o size=${size}k none "$home"
  mkdir -p "$home/.local/bin"
  empty=$(snapshot "$home")
  older_install "$home"
  full_disk "a tmpfs of $size KiB" "$home" "$empty" \
    env HOME="$home" XDG_DATA_HOME= QV_BUILD_DIR="$build" bash "$src/scripts/install.sh" --user
  umount "$home"
else
  echo "skip a small tmpfs: needs root and a mount namespace"
fi

# --- the LV2 bundle ------------------------------------------------------------
# A build folder with an LV2 bundle: this build's install rules, and a
# stand-in bundle where the build has none.
lv2_build=$build
if [ ! -d "$build/qv_vibrato_fx.lv2" ]; then
  lv2_build=$scratch/lv2-build
  mkdir -p "$lv2_build/host" "$lv2_build/qv_vibrato_fx.lv2"
  echo "include(\"$build/cmake_install.cmake\")" >"$lv2_build/cmake_install.cmake"
  ln -s "$build/$bundle" "$lv2_build/$bundle"
  ln -s "$build/host/qvhost" "$lv2_build/host/qvhost"
  for f in manifest.ttl qv_vibrato_fx.ttl qv_vibrato_fx.so; do echo "stand-in $f" >"$lv2_build/qv_vibrato_fx.lv2/$f"; done
fi
lv2_files=$(cd "$lv2_build/qv_vibrato_fx.lv2" && find . -type f | sort)
home=$(new_home lv2)
before=$(snapshot "$home")
QV_BUILD_DIR=$lv2_build run_install "$home" --user >/dev/null || fail "install.sh --user with an LV2 bundle"
if [ -n "$lv2_files" ] && [ "$(cd "$home/.lv2/qv_vibrato_fx.lv2" 2>/dev/null && find . -type f | sort)" = "$lv2_files" ]; then
  ok "install --user put the LV2 bundle into ~/.lv2/qv_vibrato_fx.lv2"
else
  fail "install --user with an LV2 bundle: ~/.lv2 holds $(ls -R "$home/.lv2" 2>&1)"
fi
run_install "$home" --uninstall >/dev/null || fail "install.sh --uninstall with an LV2 bundle"
if [ "$(snapshot "$home")" = "$before" ]; then
  ok "uninstall removed the LV2 bundle"
else
  fail "uninstall left $(ls -R "$home/.lv2")"
fi
if [ $can_mount -eq 1 ]; then
  QV_BUILD_DIR=$lv2_build bash "$src/scripts/install.sh" --system >/dev/null || fail "install.sh --system"
  if [ "$(cd /usr/local/lib/lv2/qv_vibrato_fx.lv2 2>/dev/null && find . -type f | sort)" = "$lv2_files" ] &&
    /usr/local/bin/qvhost check "/usr/local/lib/vst3/$bundle" >"$scratch/check.log" 2>&1; then
    ok "install --system put the LV2 bundle into /usr/local/lib/lv2, and a bundle qvhost checks"
  else
    fail "install --system: $(ls -R /usr/local/lib 2>&1 | head), $(tail -3 "$scratch/check.log")"
  fi
  bash "$src/scripts/install.sh" --system --uninstall >/dev/null || fail "install.sh --system --uninstall"
  left=$(cd /usr/local && find . -mindepth 1)
  if [ -z "$left" ]; then ok "uninstall --system left /usr/local empty"; else fail "uninstall --system left $left"; fi
fi

# --- from an unpacked release archive ----------------------------------------
# Laid out as scripts/release.sh packs it: the install prefix, with the
# bundles and qvhost at the top, and install.sh beside them.
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" --component plugin >/dev/null
cmake --install "$build" --prefix "$prefix" --component host >/dev/null
root=$scratch/$'unpacked release\nfolder'/qv_vibrato_fx-linux-x86_64
mkdir -p "$root"
cp -R "$prefix/lib/vst3/$bundle" "$root/"
cp -R "$lv2_build/qv_vibrato_fx.lv2" "$root/"
cp -p "$prefix/bin/qvhost" "$root/"
(cd "$prefix" && find . -type f ! -path './lib/*' ! -path './bin/*' -printf '%P\0') |
  while IFS= read -r -d '' f; do mkdir -p "$root/${f%/*}" && cp -p "$prefix/$f" "$root/$f"; done
cp "$src/README.md" "$src/scripts/install.sh" "$root/"
# Nothing is built: a cmake on the PATH fails the run.
mkdir -p "$scratch/no-cmake"
printf '%s\n' '#!/bin/sh' 'echo "cmake was run: $*" >&2' 'exit 1' >"$scratch/no-cmake/cmake"
chmod +x "$scratch/no-cmake/cmake"
home=$(new_home archive)
before=$(snapshot "$home")
env -u QV_BUILD_DIR PATH="$scratch/no-cmake:$PATH" HOME="$home" XDG_DATA_HOME= bash "$root/install.sh" --user \
  >/dev/null 2>"$scratch/err" || fail "install.sh --user from the archive: $(cat "$scratch/err")"
presets="Kelvidor/Quorvel vibrato example"
if "$home/.local/bin/qvhost" check "$home/.vst3/$bundle" >"$scratch/check.log" 2>&1 &&
  cmp -s "$root/qvhost" "$home/.local/bin/qvhost" && cmp -s "$root/$so" "$home/.vst3/$so" &&
  [ "$(cd "$home/.lv2/qv_vibrato_fx.lv2" && find . -type f | sort)" = "$lv2_files" ] &&
  [ "$(cd "$home/.vst3/presets/$presets" && ls)" = "$(cd "$root/share/vst3/presets/$presets" && ls)" ]; then
  ok "install.sh from an unpacked archive: its bundles, qvhost and presets, nothing built"
else
  fail "install.sh from an unpacked archive: $(tail -3 "$scratch/check.log")"
fi
env PATH="$scratch/no-cmake:$PATH" HOME="$home" XDG_DATA_HOME= bash "$root/install.sh" --uninstall >/dev/null ||
  fail "install.sh --uninstall from the archive"
if [ "$(snapshot "$home")" = "$before" ]; then
  ok "uninstall from the archive: the home as it was"
else
  fail "uninstall from the archive left:"$'\n'"$(diff <(echo "$before") <(snapshot "$home"))"
fi
exit $status
