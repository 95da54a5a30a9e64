#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target of a `fuzz` preset build side by side for a bounded
# time, each on its seed corpus (read only; new inputs go to a scratch
# folder), and reports the executions of each. Exits non-zero when any target
# found a crash, a leak, a timeout or a broken promise; the input that did it
# is kept and named.
#
#   fuzz/run.sh [BUILD_DIR] [SECONDS]      (defaults: build/fuzz, 45)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
seconds=${2:-45}
targets=(analyzer_fuzzer configuration_fuzzer settings_store_fuzzer filter_control_fuzzer
         tool_options_fuzzer tool_frames_fuzzer)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessaly-fuzz.XXXXXX")
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, side by side; scratch in $scratch"

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$scratch/$target-" \
    "$scratch/$target" "fuzz/corpus/$target" >"$scratch/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  wait "${pids[$i]}"
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$target.log" | tail -1)
  rate=$(sed -n 's/.*exec\/s: \([0-9]*\).*/\1/p' "$scratch/$target.log" | tail -1)
  if ((status == 0)); then
    printf 'fuzz: %-22s %10s executions, %6s/s, nothing found\n' "$target" "${runs:-?}" "${rate:-?}"
  else
    failed=1
    printf 'fuzz: %-22s FAILED (exit %d) after %s executions:\n' "$target" "$status" "${runs:-?}"
    grep -E 'ERROR|broken:|SUMMARY|Test unit written' "$scratch/$target.log" | head -5 | sed 's/^/  /'
  fi
done
((failed)) || rm -rf "$scratch"
exit "$failed"
