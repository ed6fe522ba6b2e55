#!/usr/bin/env bash
# Fuzzes the libFuzzer targets of the fuzz preset: every one, or those named
# (automation_file, process, ...), for QV_FUZZ_SECONDS each (default 600),
# starting from the committed seeds in tests/fuzz/corpus/<target>. Inputs
# that find new paths collect in build/fuzz/corpus/<target> and are kept for
# the next run; what a target finds goes to build/fuzz/findings/<target>.
# Exits 1 if any target finds a crash, a leak, a sanitizer report or a broken
# check; replay a finding with build/fuzz/tests/fuzz/fuzz_<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${QV_FUZZ_SECONDS:-600}
jobs=${QV_JOBS:-$(nproc)}
source scripts/fuzz-verdict.sh

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
# Every seed first, once.
ctest --preset fuzz -j "$jobs"

bin=build/fuzz/tests/fuzz
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for exe in "$bin"/fuzz_*; do [ -x "$exe" ] && [ -f "$exe" ] && targets+=("${exe##*/fuzz_}"); done
fi

# A huge allocation fails as malloc fails outside the sanitizer, and the
# module copes; every other report stops the run. The targets' own stderr is
# closed (-close_fd_mask=2: libsndfile's decoders chatter there); reports and
# failed checks still reach the log.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
for name in "${targets[@]}"; do
  exe=$bin/fuzz_$name
  seeds=tests/fuzz/corpus/$name
  if [ ! -x "$exe" ] || [ ! -d "$seeds" ]; then
    echo "fuzz: no target $name (expected $exe and $seeds)" >&2
    exit 2
  fi
  work=build/fuzz/corpus/$name
  findings=build/fuzz/findings/$name
  log=build/fuzz/logs/$name.log
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  dict=()
  [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="tests/fuzz/$name.dict")
  # Flags of the target's own, one per line (tests/fuzz/NAME.options), after
  # the common ones so that a target's -timeout or -max_len wins.
  options=()
  [ -f "tests/fuzz/$name.options" ] && mapfile -t options < <(grep -v '^#' "tests/fuzz/$name.options")
  echo "=== fuzz $name: ${seconds}s ==="
  set +e
  "$exe" "$work" "$seeds" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -use_value_profile=1 -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$findings/" "${options[@]}" \
    >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ -z "$runs" ]; then  # fork mode: its last progress line
    runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)
    speed=$(sed -n 's/^#[0-9]*: cov:.* exec\/s \([0-9]*\) .*/\1/p' "$log" | tail -1)
  fi
  echo "fuzz $name: ${runs:-?} runs, ${speed:-?} exec/s, $(ls "$work" | wc -l) inputs in the corpus"
  hangs=$(find "$findings" -name 'timeout-*' | wc -l)
  if [ "$hangs" -gt 0 ] && fuzz_ignores_timeouts "tests/fuzz/$name.options"; then
    echo "fuzz $name: $hangs inputs made the run time out (kept in $findings; not counted, see tests/fuzz/$name.options)" >&2
  fi
  if ! fuzz_verdict "$rc" "$log" "tests/fuzz/$name.options"; then
    failed+=("$name")
    grep -E 'ERROR|SUMMARY|check failed|Test unit written|INFO: exiting' "$log" | head -20 >&2 || true
    echo "fuzz $name: FAILED (log $log, findings in $findings)" >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
echo "=== fuzz: no findings ==="
