# Sourced by scripts/fuzz.sh: fuzz_verdict RC LOG OPTIONS_FILE succeeds when a
# libFuzzer run with exit code RC and log LOG found nothing.
#
# In fork mode libFuzzer exits with the code of the last job it ran, so when
# that job ended in a timeout the run exits with the timeout code even where
# the options ignore timeouts. Such a run found nothing if no job crashed,
# leaked or ran out of memory: its last progress line counts none, and no
# inner log of a failing job was printed.
fuzz_timeout_exit_code=70

# fuzz_ignores_timeouts OPTIONS_FILE: the target's options go on past timeouts.
fuzz_ignores_timeouts() { [ -f "$1" ] && grep -qx -- '-ignore_timeouts=1' "$1"; }

fuzz_verdict() {
  local rc=$1 log=$2 options=$3 last
  [ "$rc" -eq 0 ] && return 0
  [ "$rc" -eq "$fuzz_timeout_exit_code" ] || return 1
  fuzz_ignores_timeouts "$options" && grep -qx -- '-fork=1' "$options" || return 1
  grep -q 'INFO: log from the inner process' "$log" && return 1
  last=$(grep -o 'oom/timeout/crash: [0-9]*/[0-9]*/[0-9]*' "$log" | tail -1)
  [[ $last =~ ^oom/timeout/crash:\ 0/[0-9]+/0$ ]]
}
