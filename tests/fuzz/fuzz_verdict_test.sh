#!/usr/bin/env bash
# The fuzz stage's verdict on libFuzzer runs: each row is an exit code, the
# last lines of a log, the target's options and whether the run found
# something.
set -uo pipefail
source "$(dirname "$0")/../../scripts/fuzz-verdict.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' -fork=1 -ignore_timeouts=1 -ignore_ooms=0 -ignore_crashes=0 >"$work/fork.options"
printf '%s\n' -max_len=4096 >"$work/plain.options"

progress() { echo "#9677: cov: 682 ft: 1764 corp: 367 exec/s 4920 oom/timeout/crash: $1 time: 41s job: 6 dft_time: 0"; }
failures=0
row() {  # name rc options found log-lines...
  local name=$1 rc=$2 options=$3 found=$4
  shift 4
  printf '%s\n' "$@" >"$work/log"
  if fuzz_verdict "$rc" "$work/log" "$work/$options.options"; then got=no; else got=yes; fi
  if [ "$got" != "$found" ]; then
    echo "FAIL $name: found=$got, expected $found"
    failures=$((failures + 1))
  fi
}

row clean-run                0  fork  no  "$(progress 0/0/0)" "INFO: exiting: 0 time: 41s"
row last-job-timed-out       70 fork  no  "$(progress 0/1/0)" "INFO: exiting: 70 time: 41s"
row timeout-and-a-crash      70 fork  yes "$(progress 0/1/1)" "INFO: exiting: 70 time: 41s"
row timeout-and-an-oom       70 fork  yes "$(progress 1/1/0)" "INFO: exiting: 70 time: 41s"
row inner-failure-printed    70 fork  yes "$(progress 0/1/0)" "INFO: log from the inner process:" "==1== ERROR: AddressSanitizer"
row no-progress-line         70 fork  yes "INFO: exiting: 70 time: 1s"
row crash-in-fork-mode       1  fork  yes "$(progress 0/0/1)" "INFO: exiting: 1 time: 41s"
row leak-in-fork-mode        77 fork  yes "$(progress 0/0/0)" "INFO: exiting: 77 time: 41s"
row timeout-not-ignored      70 plain yes "==1== ERROR: libFuzzer: timeout after 10 seconds"
row crash-without-fork       1  plain yes "==1== ERROR: AddressSanitizer: heap-buffer-overflow"

[ "$failures" -eq 0 ] && echo "fuzz verdict: every row as expected"
exit $((failures > 0))
