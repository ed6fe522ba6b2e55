#!/usr/bin/env bash
# The Windows installer as a user meets it, under wine in a fresh prefix, for
# every user (/AllUsers) and for the current user (/CurrentUser): /S installs
# silently; the bundle, the presets and qvhost.exe are where Windows hosts
# and users look; Add/Remove Programs lists it; qvhost.exe checks the
# installed bundle; the uninstaller's /S removes it all: the prefix's files
# and the uninstall entry are as before the install.
# Usage: check_installer.sh SETUP_EXE WINE64 PRESET_COUNT
set -u
export LC_ALL=C WINEDEBUG=-all
setup=$(realpath "$1")
wine=$2
presets=$3
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/wine
wineserver=$(command -v "$(dirname "$wine")/wineserver64" || command -v wineserver)
trap '"$wineserver" -k 2>/dev/null; rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL $*"; status=1; }
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KelvidorQuorvelVibratoExample'

"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
unix() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
folder() { unix "$("$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')"; }
# The prefix's files outside Windows' own folder and the temporary folders.
files() { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -print | sort); }
entry() { "$wine" reg query "$1" 2>/dev/null | tr -d '\r' | sed -n 's/^ *\([A-Za-z0-9]*\) *REG_[A-Z]* *\(.*\)$/\1=\2/p'; }

for mode in AllUsers CurrentUser; do
  echo "=== setup /S /$mode ==="
  case "$mode" in
    AllUsers) root=HKLM; vst3="$(folder CommonProgramFiles)/VST3"; presetDir="$(folder ProgramData)/VST3 Presets"
              hostDir="$(folder ProgramFiles)/Kelvidor/qvhost" ;;
    CurrentUser) root=HKCU; vst3="$(folder LOCALAPPDATA)/Programs/Common/VST3"; presetDir="$(folder APPDATA)/VST3 Presets"
                 hostDir="$(folder LOCALAPPDATA)/Programs/Kelvidor/qvhost" ;;
  esac
  modeKey=$root${key#HKLM}
  # Another vendor's plug-in in the same folder stays.
  [ "$mode" = CurrentUser ] || { mkdir -p "$vst3/other.vst3/Contents" && echo other >"$vst3/other.vst3/Contents/file"; }
  before=$(files)
  shown=$(entry "$modeKey" | tr '\n' ' ')
  echo "uninstall entry before: ${shown:-none}"
  "$wine" "$setup" /S "/$mode" >/dev/null 2>&1 || fail "setup /S /$mode exited $?"
  "$wineserver" -w
  bundle=$vst3/qv_vibrato_fx.vst3
  echo "installed:"
  diff <(echo "$before") <(files) | sed -n 's/^> \.\//  /p'
  for f in "$bundle/Contents/x86_64-win/qv_vibrato_fx.vst3" "$bundle/Contents/Resources/moduleinfo.json" \
    "$hostDir/qvhost.exe" "$hostDir/uninstall.exe" "$hostDir/INSTALL.txt"; do
    [ -f "$f" ] || fail "/$mode: no $f"
  done
  got=$(find "$presetDir/Kelvidor/Quorvel vibrato example" -name '*.vstpreset' 2>/dev/null | wc -l)
  [ "$got" -eq "$presets" ] || fail "/$mode: $got presets in $presetDir/Kelvidor/Quorvel vibrato example, want $presets"
  shown=$(entry "$modeKey")
  echo "uninstall entry after install ($modeKey):"
  sed 's/^/  /' <<<"$shown"
  for want in "DisplayName=Quorvel vibrato example" "Publisher=Kelvidor" "UninstallString=\"$("$wine" winepath -w "$hostDir" | tr -d '\r')\\uninstall.exe\""; do
    grep -qxF "$want" <<<"$shown" || fail "/$mode: the uninstall entry lacks $want"
  done
  winBundle=$("$wine" winepath -w "$bundle" | tr -d '\r')
  if "$wine" "$hostDir/qvhost.exe" check "$winBundle" >"$scratch/check.log" 2>&1; then
    echo "ok qvhost.exe check $winBundle: $(tail -n 1 "$scratch/check.log" | tr -d '\r')"
  else
    cat "$scratch/check.log"
    fail "/$mode: qvhost.exe check on the installed bundle"
  fi

  echo "=== uninstall.exe /S ==="
  "$wine" "$hostDir/uninstall.exe" /S >/dev/null 2>&1 || fail "/$mode: uninstall.exe /S exited $?"
  "$wineserver" -w
  left=$(diff <(echo "$before") <(files))
  if [ -z "$left" ]; then
    echo "ok /$mode: after the uninstall the prefix's files are as before"
  else
    fail "/$mode: the uninstall left the prefix changed:"$'\n'"$left"
  fi
  shown=$(entry "$modeKey")
  if [ -z "$shown" ]; then
    echo "ok /$mode: uninstall entry after the uninstall: none"
  else
    fail "/$mode: the uninstall entry is still there: $shown"
  fi
done
exit $status
