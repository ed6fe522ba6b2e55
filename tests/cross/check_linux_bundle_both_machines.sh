#!/usr/bin/env bash
# Joins the x86-64 and aarch64 Linux bundles into one folder, and runs qvhost
# check on it with the x86-64 qvhost natively and the aarch64 one under its
# emulator: each must load the module of its own machine's folder.
# Usage: check_linux_bundle_both_machines.sh X86_64_BUILD AARCH64_BUILD OUT_DIR EMULATOR...
# Exits 77 (skipped) when the x86-64 build has no qvhost.
set -u
x86_64_build=$1
aarch64_build=$2
out=$3
shift 3
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ ! -x "$x86_64_build/host/qvhost" ]; then
  echo "skipped: no x86-64 qvhost at $x86_64_build/host/qvhost"
  exit 77
fi
bundle=$out/qv_vibrato_fx.vst3
bash "$root/scripts/make-linux-bundle.sh" "$bundle" \
  "$x86_64_build/qv_vibrato_fx.vst3" "$aarch64_build/qv_vibrato_fx.vst3" || exit 1

status=0
check() {
  local machine=$1
  shift
  local info
  info=$("$@" info "$bundle") || { echo "FAIL qvhost info on $machine"; status=1; return; }
  grep -qx "binary: $bundle/Contents/$machine-linux/qv_vibrato_fx.so" <<<"$info" \
    || { echo "FAIL $machine qvhost loaded: $(grep '^binary:' <<<"$info")"; status=1; }
  "$@" check "$bundle" >"$out/check-$machine.log" 2>&1 \
    || { echo "FAIL qvhost check on $machine"; cat "$out/check-$machine.log"; status=1; return; }
  echo "ok $machine: $(tail -1 "$out/check-$machine.log") from $machine-linux"
}
check x86_64 "$x86_64_build/host/qvhost"
check aarch64 "$@" "$aarch64_build/host/qvhost"
exit $status
