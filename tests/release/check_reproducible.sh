#!/usr/bin/env bash
# The release archives of one build are the same bytes whatever the packer's
# umask: packed twice, under umask 000 and 022, each archive and its -debug
# archive compare equal; every entry has mode 0755 (folders, executables) or
# 0644, owner 0:0, the one fixed time; a zip entry has no extra field (such
# as extended timestamps with access and change times, or uid and gid).
# Usage: check_reproducible.sh SOURCE_DIR BUILD_DIR PLATFORM
set -u
export LC_ALL=C
src=$1
build=$2
platform=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL $*"; status=1; }

for mask in 000 022; do
  if ! (umask "$mask" && bash "$src/scripts/release.sh" --no-build --no-packages --out "$scratch/$mask" \
    "$platform=$build") >"$scratch/$mask.log" 2>&1; then
    cat "$scratch/$mask.log"
    fail "release.sh under umask $mask"
    exit 1
  fi
done
for archive in "$scratch/022"/qv_vibrato_fx-*; do
  name=$(basename "$archive")
  if cmp -s "$archive" "$scratch/000/$name"; then
    echo "ok $name: the same bytes under umask 000 and 022"
  else
    fail "$name differs between umask 000 and 022"
  fi
  python3 - "$archive" <<'PY' || status=1
import sys, tarfile, zipfile
path = sys.argv[1]
bad = []
if path.endswith(".zip"):
    with zipfile.ZipFile(path) as z:
        times = {i.date_time for i in z.infolist()}
        for i in z.infolist():
            mode = i.external_attr >> 16
            dir_ = i.filename.endswith("/")
            if i.create_system != 3 or mode & 0o7777 not in ((0o755,) if dir_ else (0o644, 0o755)):
                bad.append(f"{i.filename}: mode {mode:o} from system {i.create_system}")
            if i.extra:
                bad.append(f"{i.filename}: extra field {i.extra.hex()}")
else:
    with tarfile.open(path) as t:
        times = {m.mtime for m in t.getmembers()}
        for m in t.getmembers():
            if m.mode not in ((0o755,) if m.isdir() else (0o644, 0o755)) or (m.uid, m.gid, m.uname, m.gname) != (0, 0, "", ""):
                bad.append(f"{m.name}: mode {m.mode:o}, owner {m.uid}:{m.gid} {m.uname}:{m.gname}")
if len(times) != 1:
    bad.append(f"{len(times)} different times")
for b in bad[:10]:
    print("FAIL", path.rsplit("/", 1)[-1], b)
if not bad:
    print("ok", path.rsplit("/", 1)[-1], "modes 0755/0644, one time, no owner names or extra fields")
sys.exit(1 if bad else 0)
PY
done
exit $status
