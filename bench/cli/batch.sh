#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A batch timed in two builds side by side: `--jobs JOBS` over the same
# recordings with the default decode threads, BEFORE and AFTER in turns (the
# order swapped every other round, so that the load of a shared machine falls
# on both alike). Prints per round the wall and CPU seconds, the peak memory
# and the hours of audio analysed per wall second of each build, their ratio
# and the load average; medians come last. The hours are the recordings'
# lengths as ffprobe reads them.
#
#   bench/cli/batch.sh BEFORE AFTER ROUNDS JOBS FILE...
#
# e.g. 30 ten-minute recordings with JOBS the number of cores. BEFORE and
# AFTER are tessaly-cut programs. The figure needs every core: run it when
# `uptime` shows the machine as quiet as it gets.
set -euo pipefail

if (($# < 5)); then
  sed -n '/^#   bench/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
before=$1 after=$2 rounds=$3 jobs=$4
shift 4
# shellcheck source-path=SCRIPTDIR source=timed_runs.sh
source "$(dirname "$0")/timed_runs.sh"

hours=$(for file in "$@"; do
  ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 "$file"
done | awk '{ s += $1 } END { printf "%.4f", s / 3600 }')
echo "$# recordings, $hours h of audio, --jobs $jobs; load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

# Runs one build over the recordings; prints "WALL CPU MB".
measure() {
  rm -rf "$scratch/out"
  mkdir "$scratch/out"
  timed_run "$1" -q --jobs "$jobs" --output-dir "$scratch/out" "${@:2}"
}

for ((r = 0; r < rounds; ++r)); do
  sides=(before after)
  ((r % 2 == 1)) && sides=(after before)
  declare -A wall=() cpu=() mb=()
  for side in "${sides[@]}"; do
    program=$before
    [[ $side == after ]] && program=$after
    read -r "wall[$side]" "cpu[$side]" "mb[$side]" < <(measure "$program" "$@")
  done
  awk -v r="$r" -v h="$hours" -v bw="${wall[before]}" -v bc="${cpu[before]}" -v bm="${mb[before]}" \
    -v aw="${wall[after]}" -v ac="${cpu[after]}" -v am="${mb[after]}" -v l="$(load)" 'BEGIN {
      printf "round %d: before %.2f s wall %.2f s cpu %d MB %.2f h/s | after %.2f s wall %.2f s cpu %d MB %.2f h/s | after/before throughput %.3f | load %s\n",
        r, bw, bc, bm, h / bw, aw, ac, am, h / aw, bw / aw, l }' | tee -a "$scratch/rounds"
  unset wall cpu mb
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo "medians: before $(awk '{ print $12 }' "$scratch/rounds" | median) h/s," \
  "after $(awk '{ print $24 }' "$scratch/rounds" | median) h/s;" \
  "load at the end $(load)"
