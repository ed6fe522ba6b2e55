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

# True when the log's finding is a timeout whose innermost frame of interest
# lies in libsndfile: Debian 12's libsndfile 1.2.0 loops without end on some
# damaged WAV headers (tests/fuzz/known/), which no code of ours can stop.
libsndfile_hang() {
  grep -q 'ERROR: libFuzzer: timeout' "$1" &&
    sed -n '/ERROR: libFuzzer: timeout/,$p' "$1" | grep -E '^ +#[0-9]+ ' |
      grep -vE 'fuzzer::|__sanitizer_|/libc\.so' | head -1 | grep -q 'libsndfile\.so'
}

failed=()
known=()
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
  echo "=== fuzz $name: ${seconds}s ==="
  set +e
  "$exe" "$work" "$seeds" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -use_value_profile=1 -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  added=$(sed -n 's/^stat::new_units_added: *//p' "$log")
  echo "fuzz $name: ${runs:-?} runs, ${speed:-?} exec/s, $added new inputs, $(ls "$work" | wc -l) in the corpus"
  if [ $rc -ne 0 ] && libsndfile_hang "$log"; then
    known+=("$name")
    echo "fuzz $name: stopped early on libsndfile's known endless loop (input in $findings); not counted" >&2
  elif [ $rc -ne 0 ]; then
    failed+=("$name")
    grep -E 'ERROR|SUMMARY|check failed|Test unit written' "$log" | head -20 >&2 || true
    echo "fuzz $name: FAILED (log $log, findings in $findings)" >&2
  fi
done

if [ ${#known[@]} -gt 0 ]; then
  echo "fuzz: libsndfile hung in ${known[*]}" >&2
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
echo "=== fuzz: no findings ==="
