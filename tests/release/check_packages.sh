#!/usr/bin/env bash
# The Debian packages as a user on a fresh Debian 12 installs them (run
# inside the pristine root of scripts/test-fresh-debian.sh --packages, as a
# user with sudo): apt-get install ./*.deb brings in what they depend on;
# qvhost checks the installed bundle and renders through it; the presets
# and the manual page are in place; apt-get purge --autoremove takes it all
# away again: the same files on the machine as before, no package left.
# Usage: check_packages.sh DEB_DIR
set -u
export LC_ALL=C DEBIAN_FRONTEND=noninteractive
cd "$1" || exit 1
status=0
fail() { echo "FAIL $*"; status=1; }
bundle=/usr/lib/vst3/qv_vibrato_fx.vst3
presets="/usr/share/vst3/presets/Kelvidor/Quorvel vibrato example"
# Every file and folder but those apt and dpkg keep for themselves and the
# scratch and log folders.
files() {
  sudo find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /home \
    -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \) -prune -o -print | sort
}

sudo apt-get update -qq
before=$(files)
installed() { dpkg-query -W -f='${Status} ${Package}\n' | awk '$3 == "installed" { print $4 }' | sort; }
packages_before=$(installed)
echo "\$ sudo apt-get install ./*.deb"
sudo apt-get install -y -q --no-install-recommends ./*.deb 2>&1 | grep -E '^(Setting up|Unpacking|The following NEW|  )' || true
for p in qv-vibrato-fx qvhost; do
  dpkg-query -W -f='${Status} ${Package} ${Version}\n' "$p" 2>&1 | grep -q 'install ok installed' || fail "$p is not installed"
done

echo "\$ qvhost --version && qvhost check $bundle"
qvhost --version || fail "qvhost --version"
if qvhost check "$bundle" >check.log 2>&1; then
  tail -n 1 check.log
else
  cat check.log
  fail "qvhost check $bundle"
fi
echo "\$ qvhost generate tune.wav && qvhost render $bundle tune.wav out.wav --set Rate=5 --set Amount=1"
if qvhost generate tune.wav && qvhost render "$bundle" tune.wav out.wav --set Rate=5 --set Amount=1; then
  [ -s out.wav ] && echo "out.wav: $(stat -c %s out.wav) bytes" || fail "render wrote no out.wav"
else
  fail "qvhost render"
fi
got=$(find "$presets" -name '*.vstpreset' | wc -l)
[ "$got" -ge 1 ] && echo "$got factory presets in $presets" || fail "no presets in $presets"
qvhost preset show "$presets/Vocal Vibrato.vstpreset" "$bundle" >/dev/null || fail "qvhost preset show on an installed preset"
[ -f /usr/share/man/man1/qvhost.1.gz ] || fail "no manual page"
rm -f check.log tune.wav out.wav

echo "\$ sudo apt-get purge --autoremove qv-vibrato-fx qvhost"
sudo apt-get purge -y -q --autoremove qv-vibrato-fx qvhost 2>&1 | grep -E '^(Removing|Purging|The following packages will be REMOVED)|^  ' || true
left=$(diff <(echo "$before") <(files))
if [ -z "$left" ]; then
  echo "ok after the purge the machine holds the same files as before the install"
else
  fail "after the purge the files differ from before the install:"$'\n'"$left"
fi
extra=$(comm -13 <(echo "$packages_before") <(installed))
[ -z "$extra" ] && echo "ok no package is left from the install" || fail "packages left after the purge: $extra"
installed | grep -qx 'qv-vibrato-fx\|qvhost' && fail "a package is still installed"
exit $status
