#!/usr/bin/env python3
"""Packs a folder into a .tar.gz or .zip that depends on nothing but the
folder's names, contents and executable bits: entries in byte order of their
names, every time the given epoch, owner 0:0 without names, folders 0755,
executables 0755, other files 0644 (whatever the packer's umask made them),
no extra fields (the zip carries no extended timestamps, uids or gids).

Usage: pack.py tar.gz|zip ARCHIVE FOLDER EPOCH
  FOLDER is packed under its own name; a symlink in it is an error."""
import gzip
import io
import os
import stat
import sys
import tarfile
import time
import zipfile


def entries(top):
    """(path inside the archive, path on disk, is folder) in byte order."""
    found = []
    for folder, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                sys.exit(f"pack.py: {path} is a symlink; the archives hold none")
        found.append((folder, folder, True))
        found.extend((os.path.join(folder, f), os.path.join(folder, f), False) for f in files)
    return sorted(found, key=lambda e: e[0].encode())


def mode_of(path, is_dir):
    if is_dir or os.stat(path).st_mode & 0o111:
        return 0o755
    return 0o644


def pack_tar(archive, top, epoch):
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name, path, is_dir in entries(top):
            info = tarfile.TarInfo(name + ("/" if is_dir else ""))
            info.mtime = epoch
            info.mode = mode_of(path, is_dir)
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            if is_dir:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = os.path.getsize(path)
                with open(path, "rb") as f:
                    tar.addfile(info, f)
    with open(archive, "wb") as out, gzip.GzipFile(filename="", mode="wb", compresslevel=9,
                                                  fileobj=out, mtime=0) as gz:
        gz.write(raw.getvalue())


def pack_zip(archive, top, epoch):
    # Zip times have no zone and start in 1980: the epoch's UTC time, no earlier.
    when = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(archive, "w") as z:
        for name, path, is_dir in entries(top):
            info = zipfile.ZipInfo(name + ("/" if is_dir else ""), date_time=when)
            info.create_system = 3  # Unix, so unpackers take the modes below
            kind = stat.S_IFDIR if is_dir else stat.S_IFREG
            info.external_attr = ((kind | mode_of(path, is_dir)) << 16) | (0x10 if is_dir else 0)
            if is_dir:
                z.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as f:
                    z.writestr(info, f.read(), compresslevel=9)


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("tar.gz", "zip"):
        sys.exit(__doc__)
    kind, archive, top, epoch = sys.argv[1], sys.argv[2], sys.argv[3].rstrip("/"), int(sys.argv[4])
    (pack_tar if kind == "tar.gz" else pack_zip)(archive, top, epoch)


main()
