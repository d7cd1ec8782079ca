#!/usr/bin/env bash
# Runs each fuzz harness built in BUILD for SECONDS, side by side: tests/fuzz/run.sh BUILD SECONDS.
# Each grows its corpus in BUILD/corpus/NAME (kept between runs) from the seeds; the executions
# of each are printed, and the run ends non-zero when one found something (the input that shows
# it is kept as BUILD/findings/NAME-*, its log as BUILD/NAME.log).
set -uo pipefail
cd "$(dirname "$0")/../.."
build=$1
seconds=$2
fuzzers=(session_fuzz store_fuzz run_fuzz)
declare -A options=(
  [session_fuzz]="-dict=tests/fuzz/session.dict"
  [store_fuzz]=""
  [run_fuzz]="-dict=tests/fuzz/session.dict"
)
declare -A seeds=(
  [session_fuzz]="tests/data"
  [store_fuzz]="$build/tests/fuzz/seeds/store tests/data"
  [run_fuzz]="tests/data"
)
mkdir -p "$build/findings"
pids=()
for f in "${fuzzers[@]}"; do
  mkdir -p "$build/corpus/$f"
  # shellcheck disable=SC2086  # the options and the seed folders are words
  "$build/tests/fuzz/$f" ${options[$f]} -max_total_time="$seconds" -print_final_stats=1 -timeout=20 \
    -rss_limit_mb=4096 -artifact_prefix="$build/findings/$f-" "$build/corpus/$f" ${seeds[$f]} \
    >"$build/$f.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!fuzzers[@]}"; do
  f=${fuzzers[$i]}
  if wait "${pids[$i]}"; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$f.log" | tail -1)
    echo "$f: ${execs:-?} executions in $seconds s, no finding"
  else
    status=1
    echo "$f: FOUND a fault (the input in $build/findings/, the log in $build/$f.log):"
    grep -E 'ERROR|finding:|SUMMARY|Test unit written' "$build/$f.log" | head -10
  fi
done
exit $status
