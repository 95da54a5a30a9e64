#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Decode threads against each other on one recording: two builds of
# tessaly-cut at their default threads, and AFTER with 1, 2, 4, 8 and 15
# decode threads, run one after another in each round (the order reversed
# every other round, so that the load of a shared machine falls on all
# alike). Prints per round wall seconds, CPU seconds (user + system) and peak
# memory of every run with the load average, and the ratios the default is
# held to: its wall time over the best of the fixed thread counts, its CPU
# time over one thread's. Medians of the ratios come last.
#
#   bench/cli/thread_sweep.sh BEFORE AFTER ROUNDS FILE
#
# BEFORE and AFTER are tessaly-cut programs, e.g. a build of main and of a
# branch (scripts/compare-tool-output.sh checks that their results agree).
# Run it when `uptime` shows the machine as quiet as it gets.
set -euo pipefail

if (($# != 4)); then
  sed -n '/^#   bench/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
before=$1 after=$2 rounds=$3 file=$4
# shellcheck source-path=SCRIPTDIR source=timed_runs.sh
source "$(dirname "$0")/timed_runs.sh"

measure() { timed_run "$@"; }

runs=(before-default 1 2 4 8 15 default)
echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < rounds; ++r)); do
  order=("${runs[@]}")
  if ((r % 2 == 1)); then
    order=()
    for ((i = ${#runs[@]} - 1; i >= 0; --i)); do order+=("${runs[i]}"); done
  fi
  declare -A wall=() cpu=() mb=()
  for run in "${order[@]}"; do
    program=$after
    options=()
    [[ $run == before-default ]] && program=$before
    [[ $run == before-default || $run == default ]] || options=(--decode-threads "$run")
    read -r "wall[$run]" "cpu[$run]" "mb[$run]" < <(measure "$program" -q --mode 10 "${options[@]}" "$file")
  done
  line="round $r:"
  for run in "${runs[@]}"; do line+="  $run ${wall[$run]}w ${cpu[$run]}c ${mb[$run]}MB"; done
  best=$(printf '%s\n' "${wall[1]}" "${wall[2]}" "${wall[4]}" "${wall[8]}" "${wall[15]}" | sort -g | head -1)
  ratios=$(awk -v d="${wall[default]}" -v b="$best" -v c="${cpu[default]}" -v one="${cpu[1]}" \
    -v bd="${wall[before-default]}" -v bc="${cpu[before-default]}" \
    'BEGIN { printf "%.3f %.3f %.3f %.3f", d / b, c / one, bd / b, bc / one }')
  read -r wallRatio cpuRatio beforeWallRatio beforeCpuRatio <<<"$ratios"
  echo "$line | load $(load)"
  echo "  default wall / best fixed $wallRatio (before $beforeWallRatio);" \
    "default cpu / one thread $cpuRatio (before $beforeCpuRatio);" \
    "peak MB default ${mb[default]} (before ${mb[before-default]})"
  echo "$wallRatio $cpuRatio $beforeWallRatio $beforeCpuRatio" >>"$scratch/ratios"
  unset wall cpu mb
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo "medians: default wall / best fixed $(cut -d' ' -f1 "$scratch/ratios" | median)" \
  "(before $(cut -d' ' -f3 "$scratch/ratios" | median));" \
  "default cpu / one thread $(cut -d' ' -f2 "$scratch/ratios" | median)" \
  "(before $(cut -d' ' -f4 "$scratch/ratios" | median)); load at the end $(load)"
