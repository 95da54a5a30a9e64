#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times whole runs of tessaly-cut side by side with FFmpeg decoding the same
# file, on all the processors and on one (taskset -c 0, both programs), and
# reports peak memory for 10-minute, 60-minute and 3-hour inputs (flat in the
# length of the recording).
#
#   bench/cli/compare_with_ffmpeg.sh [BUILD_DIR] [WORK_DIR] [ROUNDS]
#
# BUILD_DIR holds bin/tessaly-cut and bin/make-demo-recording (default
# build/release); WORK_DIR receives the generated inputs (default
# /tmp/tessaly-cli-bench, about 4.3 GB); each pair of commands runs ROUNDS
# times (default 5) alternately and the fastest run of each counts. The
# figures are ratios because the machine may be shared.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
work=${2:-/tmp/tessaly-cli-bench}
rounds=${3:-5}
cut="$build/bin/tessaly-cut"
demo="$build/bin/make-demo-recording"
for program in "$cut" "$demo" ffmpeg /usr/bin/time taskset; do
  command -v "$program" >/dev/null || { echo "missing: $program" >&2; exit 2; }
done
mkdir -p "$work"

# Inputs: the demo recording repeated past three hours, cut to exactly 3 h,
# 60 and 10 minutes; the hour as transport streams with MP2, AC-3 and 5.1
# AC-3 audio (every channel different, for the downmix) and as Matroska with AAC, once without and once with noise substitution
# (FFmpeg's encoder substitutes noise by default; such a stream is decoded
# on one thread).
if [[ ! -s "$work/three.wav" ]]; then
  "$demo" --cycles 23 "$work/long.wav" >/dev/null
  ffmpeg -nostdin -v error -y -i "$work/long.wav" -t 10800 -c copy "$work/three.wav"
  ffmpeg -nostdin -v error -y -i "$work/long.wav" -t 3600 -c copy "$work/hour.wav"
  ffmpeg -nostdin -v error -y -i "$work/long.wav" -t 600 -c copy "$work/ten.wav"
  rm -f "$work/long.wav"
fi
[[ -s "$work/hour-mp2.ts" ]] ||
  ffmpeg -nostdin -v error -y -i "$work/hour.wav" -c:a mp2 -b:a 256k -f mpegts "$work/hour-mp2.ts"
[[ -s "$work/hour-ac3.ts" ]] ||
  ffmpeg -nostdin -v error -y -i "$work/hour.wav" -c:a ac3 -b:a 384k -f mpegts "$work/hour-ac3.ts"
[[ -s "$work/hour-ac3-5.1.ts" ]] ||
  ffmpeg -nostdin -v error -y -i "$work/hour.wav" \
    -af 'pan=5.1(side)|FL=c0|FR=c1|FC=0.5*c0+0.5*c1|LFE=0.3*c0|SL=0.6*c0|SR=0.7*c1' \
    -c:a ac3 -b:a 448k -f mpegts "$work/hour-ac3-5.1.ts"
[[ -s "$work/hour-aac.mkv" ]] ||
  ffmpeg -nostdin -v error -y -i "$work/hour.wav" -c:a aac -b:a 192k -aac_pns 0 "$work/hour-aac.mkv"
[[ -s "$work/hour-aac-pns.mkv" ]] ||
  ffmpeg -nostdin -v error -y -i "$work/hour.wav" -c:a aac -b:a 192k -aac_pns 1 "$work/hour-aac-pns.mkv"
[[ -s "$work/three-mp2.ts" ]] ||
  ffmpeg -nostdin -v error -y -i "$work/three.wav" -c:a mp2 -b:a 256k -f mpegts "$work/three-mp2.ts"
[[ -s "$work/ten-mp2.ts" ]] ||
  ffmpeg -nostdin -v error -y -i "$work/ten.wav" -c:a mp2 -b:a 256k -f mpegts "$work/ten-mp2.ts"

# Runs a command once; prints "seconds peak-kilobytes".
measure() {
  local report
  report=$(mktemp)
  /usr/bin/time -f "%e %M" -o "$report" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; rm -f "$report"; exit 1; }
  tail -n 1 "$report"
  rm -f "$report"
}

# The fastest of `rounds` alternating runs of two commands, given as
# strings; prints "cut-seconds ffmpeg-seconds".
side_by_side() {
  local best_cut="" best_ffmpeg="" seconds
  for ((round = 0; round < rounds; ++round)); do
    read -r seconds _ < <(measure $1)
    best_cut=$(awk -v a="$best_cut" -v b="$seconds" 'BEGIN { print (a == "" || b < a) ? b : a }')
    read -r seconds _ < <(measure $2)
    best_ffmpeg=$(awk -v a="$best_ffmpeg" -v b="$seconds" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best_cut $best_ffmpeg"
}

report_ratio() {
  local name=$1 limit=$2 cut_seconds=$3 ffmpeg_seconds=$4
  awk -v n="$name" -v l="$limit" -v c="$cut_seconds" -v f="$ffmpeg_seconds" 'BEGIN {
    r = c / f
    printf "%-44s tessaly-cut %7.2f s   ffmpeg %7.2f s   ratio %.2f (limit %.2f) %s\n",
           n, c, f, r, l, (r <= l ? "ok" : "OVER")
  }'
}

cores=$(nproc)
echo "tessaly-cut: $("$cut" --version | head -n 1), $cores processors, best of $rounds alternating rounds"
echo "load at the start:$(uptime | sed 's/.*load average://')"

# One line per input: the limits on all processors (when there are 4 or more)
# and on one.
inputs=(
  "60 min 48 kHz WAV|hour.wav|-f null -|0.35|1.0"
  "60 min MP2 transport stream|hour-mp2.ts|-vn -f null -|0.35|0.75"
  "60 min AC-3 transport stream|hour-ac3.ts|-vn -f null -|0.35|1.0"
  "60 min 5.1 AC-3 transport stream (downmixed)|hour-ac3-5.1.ts|-vn -f null -|0.35|0.75"
  "60 min AAC Matroska|hour-aac.mkv|-vn -f null -|0.35|1.0"
  "60 min AAC Matroska, noise substitution|hour-aac-pns.mkv|-vn -f null -|0.35|1.0"
)
for line in "${inputs[@]}"; do
  IFS='|' read -r name file sink all_limit one_limit <<<"$line"
  ffmpeg_command="ffmpeg -nostdin -v error -i $work/$file $sink"
  read -r c f < <(side_by_side "$cut -q --mode 10 $work/$file" "$ffmpeg_command")
  report_ratio "$name, $cores cores" "$( ((cores >= 4)) && echo "$all_limit" || echo "$one_limit")" "$c" "$f"
  read -r c f < <(side_by_side "taskset -c 0 $cut -q --mode 10 $work/$file" "taskset -c 0 $ffmpeg_command")
  report_ratio "$name, 1 core" "$one_limit" "$c" "$f"
done

echo "load after the timings:$(uptime | sed 's/.*load average://')"

for input in ten.wav hour.wav three.wav ten-mp2.ts hour-mp2.ts three-mp2.ts hour-ac3.ts hour-aac.mkv; do
  read -r seconds kilobytes < <(measure "$cut" -q "$work/$input")
  printf "peak RSS %-12s %8.1f MB  (%.2f s)\n" "$input" "$(awk -v k="$kilobytes" 'BEGIN { print k / 1024 }')" "$seconds"
done
