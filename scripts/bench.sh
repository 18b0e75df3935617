#!/usr/bin/env bash
# Runs every benchmark and prints one table of their figures beside their
# floors (scripts/bench/table.py says how to read it).
#   bash scripts/bench.sh           full sizes, three repetitions (min / median)
#   bash scripts/bench.sh --short   small sizes, one repetition: shows in
#                                   minutes that every benchmark still runs
# Builds the benchmarks first (nothing when they are built). Exits non-zero
# when a benchmark fails to run or reports an error. The window benchmarks
# bring up their own private X desktop, the sync one its own Tiny Tiny RSS.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${HYT_BUILD_DIR:-build}"
short=0
[ "${1:-}" = "--short" ] && short=1

BENCHES=(bench_update_pass bench_h2_pass bench_ingest bench_unchanged_pass bench_gui_gap bench_gui_probe bench_sync
         bench_parse bench_opml bench_button_faces)
bash scripts/build.sh "${BENCHES[@]}" hongyuetai >/dev/null

results="$(mktemp -d)"
# The stores are written on the build's disk: bytes written to a memory
# file system are never counted.
scratch="$(cd "$BUILD_DIR" && pwd)/bench-scratch"
rm -rf "$scratch" && mkdir -p "$scratch"
trap 'rm -rf "$results" "$scratch"' EXIT

if [ "$short" = 1 ]; then
  export HYT_BENCH_SHORT=1
  runs=(--benchmark_min_time=0.01)
  memory_runs=1
else
  unset HYT_BENCH_SHORT
  runs=(--benchmark_repetitions=3)
  memory_runs=3
fi

echo "load before: $(cat /proc/loadavg)"
failed=0
for bench in "${BENCHES[@]}"; do
  these=("${runs[@]}")
  # Each of its walks takes minutes at full size: once is enough.
  [ "$bench" = bench_sync ] && these=()
  start=$SECONDS
  if ! TMPDIR="$scratch" "$BUILD_DIR/bench/$bench" "${these[@]}" --benchmark_format=console \
      --benchmark_out="$results/$bench.json" --benchmark_out_format=json >"$results/$bench.log" 2>&1; then
    echo "$bench failed to run:" >&2
    tail -20 "$results/$bench.log" >&2
    failed=1
  fi
  echo "$bench: $((SECONDS - start)) s"
done
start=$SECONDS
if ! TMPDIR="$scratch" bash bench/bench_idle_memory.sh "$BUILD_DIR" "$memory_runs" >"$results/idle_memory.txt" 2>&1; then
  echo "bench_idle_memory.sh failed to run:" >&2
  tail -20 "$results/idle_memory.txt" >&2
  failed=1
fi
echo "bench_idle_memory: $((SECONDS - start)) s"
echo "load after: $(cat /proc/loadavg)"
echo
python3 scripts/bench/table.py "$results" || failed=1
exit "$failed"
