#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of tessaly-cut timed side by side on the same inputs, in
# alternating rounds, so that the load of a shared machine falls on both
# alike. Prints per round wall seconds, CPU seconds (user + system) and peak
# memory, with the load average. Decode thread counts are compared by
# thread_sweep.sh, batches by batch.sh.
#
#   bench/cli/before_after.sh one-core BEFORE AFTER ROUNDS CORE FILE
#       both builds and ffmpeg (-vn -f null) pinned to one core
#   bench/cli/before_after.sh startup BEFORE AFTER ROUNDS FILE
#       start-up: BEFORE and AFTER alternately on a short FILE (e.g. one
#       second of WAV) and with --version alone; mean and least wall
#       milliseconds of each
#   bench/cli/before_after.sh read-floor BEFORE AFTER ROUNDS CORE FILE
#       a long WAV FILE from the page cache, pinned to one core: BEFORE,
#       AFTER, cat and dd bs=1M alternately; mean and least wall
#       milliseconds, and each build's mean over the floor (the least of
#       cat's and dd's means)
#
# BEFORE and AFTER are tessaly-cut programs, e.g. a build of main and of a
# branch (scripts/compare-tool-output.sh checks that their results agree).
set -euo pipefail

usage() {
  sed -n '/^#   bench/,/^# BEFORE/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
(($# >= 4)) || usage
kind=$1 before=$2 after=$3 rounds=$4
shift 4
# shellcheck source-path=SCRIPTDIR source=timed_runs.sh
source "$(dirname "$0")/timed_runs.sh"

measure() { timed_run -d 2 "$@"; }

# Runs a command quietly and appends its wall milliseconds to the file
# $scratch/NAME: timed here, as /usr/bin/time counts only in 10 ms steps.
milliseconds() {
  local name=$1
  shift
  local start=$EPOCHREALTIME
  if ! "$@" >/dev/null 2>&1; then
    echo "failed: $*" >&2
    kill -TERM $$
  fi
  local end=$EPOCHREALTIME
  echo "$start $end" | awk '{printf "%.3f\n", ($2 - $1) * 1000}' >>"$scratch/$name"
}

# "NAME mean M ms, least L ms (N runs)" of the times in $scratch/NAME.
summary() {
  awk -v name="$1" '{ s += $1; if (n == 0 || $1 < m) m = $1; ++n }
    END { printf "%-10s mean %8.2f ms, least %8.2f ms (%d runs)\n", name, s / n, m, n }' "$scratch/$1"
}

mean() { awk '{ s += $1; ++n } END { printf "%.3f", s / n }' "$scratch/$1"; }

echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
case $kind in
one-core)
  (($# == 2)) || usage
  core=$1 file=$2
  for ((r = 0; r < rounds; ++r)); do
    b=$(measure taskset -c "$core" "$before" -q --mode 10 "$file")
    a=$(measure taskset -c "$core" "$after" -q --mode 10 "$file")
    f=$(measure taskset -c "$core" ffmpeg -nostdin -v error -i "$file" -vn -f null -)
    echo "round $r (wall cpu MB): before $b | after $a | ffmpeg $f | load $(load)"
  done
  ;;
startup)
  (($# == 1)) || usage
  file=$1
  for ((r = 0; r < rounds; ++r)); do
    milliseconds before "$before" -q --mode 10 "$file"
    milliseconds after "$after" -q --mode 10 "$file"
    milliseconds before-v "$before" --version
    milliseconds after-v "$after" --version
  done
  for name in before after before-v after-v; do summary "$name"; done
  echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  ;;
read-floor)
  (($# == 2)) || usage
  core=$1 file=$2
  cat "$file" >/dev/null  # into the page cache
  for ((r = 0; r < rounds; ++r)); do
    milliseconds before taskset -c "$core" "$before" -q --mode 10 "$file"
    milliseconds after taskset -c "$core" "$after" -q --mode 10 "$file"
    milliseconds cat taskset -c "$core" cat "$file"
    milliseconds dd taskset -c "$core" dd if="$file" of=/dev/null bs=1M
  done
  for name in before after cat dd; do summary "$name"; done
  awk -v b="$(mean before)" -v a="$(mean after)" -v c="$(mean cat)" -v d="$(mean dd)" \
    'BEGIN { f = c < d ? c : d; printf "over the read floor (%.2f ms): before %.2f, after %.2f\n", f, b / f, a / f }'
  echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  ;;
*) usage ;;
esac
