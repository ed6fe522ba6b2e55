#!/usr/bin/env bash
# Builds the release preset and prints the process benchmark's table (ours
# against the LADSPA vibrato through the process call, each engine copy) from
# two runs, then both runs side by side with each ratio's spread.
# Usage: bash scripts/bench-table.sh [more flags for the benchmark]
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-6}
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release --target qv_process_bench >/dev/null

bench=build/linux-release/bench/qv_process_bench
flags=(--benchmark_repetitions=6 --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 "$@")
runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT
for run in 1 2; do
  "$bench" "${flags[@]}" | sed -n '/^row /,$p' >"$runs/$run"
  echo "== run $run"
  cat "$runs/$run"
done

# The ratio columns (headed "SIDE/peer", the last ones of each row) of both
# runs, and their spread.
echo "== ratios of run 1 and run 2, spread"
paste -d'\n' "$runs/1" "$runs/2" | awk '
  NF < 2 { next }
  NR == 1 { for (i = 2; i <= NF; i++) if ($i ~ /\/peer$/) name[++n] = $i
            printf "%-34s", $1; for (k = 1; k <= n; k++) printf " %26s", name[k] " (1, 2, spread)"; print ""; next }
  NR == 2 { next }
  NR % 2 == 1 { m = split($0, first); next }
  { printf "%-34s", $1
    for (k = 1; k <= n; k++) {
      a = first[m - n + k]; b = $(NF - n + k)
      if (a == "-" || b == "-") printf " %26s", "-"
      else printf "    %8.3f %8.3f %8.3f", a, b, (a > b ? a - b : b - a)
    }
    print "" }'
