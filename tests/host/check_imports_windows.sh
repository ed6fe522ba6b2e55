#!/usr/bin/env bash
# qvhost.exe, with libsndfile and its codecs linked in, imports from system
# DLLs only (KERNEL32 and the C runtime), so it runs from any folder alone.
# Usage: check_imports_windows.sh QVHOST.EXE [objdump]
set -u
exe=$1
objdump=${2:-x86_64-w64-mingw32-objdump}
headers=$("$objdump" -p "$exe") || { echo "FAIL cannot read $exe"; exit 1; }
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | sort -f | tr '\n' ' ' | sed 's/ $//')
echo "imports from: $dlls"
status=0
for dll in $dlls; do
  case "${dll,,}" in
    kernel32.dll|msvcrt.dll|ucrtbase.dll|api-ms-win-crt-*.dll) ;;
    *) echo "FAIL imports from $dll"; status=1 ;;
  esac
done
# The audio files come from the linked-in library, not from a DLL.
grep -q 'sf_open' <<<"$headers" && { echo "FAIL sf_open is imported"; status=1; }
[ $status -eq 0 ] && echo "ok: system DLLs only"
exit $status
