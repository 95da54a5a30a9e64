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
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }

# Runs a command quietly; prints "WALL CPU MB". A run that fails stops the
# benchmark: its time would mean nothing.
measure() {
  if ! /usr/bin/time -f "%e %U %S %M" -o "$scratch/time" "$@" >/dev/null 2>&1; then
    echo "failed: $*" >&2
    kill -TERM $$
  fi
  awk '{printf "%.2f %.2f %d\n", $1, $2 + $3, $4 / 1024}' "$scratch/time"
}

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
*) usage ;;
esac
