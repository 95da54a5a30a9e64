#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What --verify adds to tessaly-cut's wall time on a one-hour WAV and on the
# same hour as an MP2 transport stream, and its peak memory on one, two and
# four hours (which should not grow with the length).
#
#   bench/verify/verify_overhead.sh BUILD_DIR [WORK_DIR] [RUNS]
#
# The hour is made of 48 kHz corpus recordings put end to end (the design set
# is made when WORK_DIR does not have it yet). Plain and verified runs
# alternate, so both see the same machine load; the medians are compared.
# Environment:
#   VERIFY_OPTIONS  the verified runs' options, each timed against plain
#                   (default "--verify"; e.g. "--verify --verify-both-modes")
#   MEMORY_HOURS    the lengths whose peak memory is measured (default
#                   "1 2 4"; the longer WAVs take 1.4 and 2.8 GB of disk)
set -euo pipefail

build=${1:?build directory, e.g. build/release}
work=${2:-/tmp/tessaly-corpus}
runs=${3:-7}
read -r -a verify_options <<<"${VERIFY_OPTIONS:---verify}"
memory_hours=${MEMORY_HOURS:-1 2 4}
bin=$build/bin
corpus=$work/design
if [[ ! -f $corpus/drama.wav ]]; then
  "$bin/make-corpus" --set design "$corpus" >/dev/null
fi
hour=$work/one-hour.wav
two=$work/two-hours.wav
if [[ ! -f $hour ]]; then
  # Put end to end with ffmpeg's concat demuxer (the recordings are all
  # 48 kHz 16-bit stereo, so nothing is converted).
  list=$work/one-hour.txt
  : >"$list"
  for name in drama documentary-nobreak roomtone level-changes break-at-start music-nobreak news; do
    echo "file '$corpus/$name.wav'" >>"$list"
  done
  ffmpeg -loglevel error -y -f concat -safe 0 -i "$list" -t 3600 -c:a pcm_s16le "$hour.tmp.wav"
  mv "$hour.tmp.wav" "$hour"
  rm "$list"
fi
if [[ $memory_hours == *[24]* && ! -f $two ]]; then
  list=$work/two-hours.txt
  printf "file '%s'\nfile '%s'\n" "$hour" "$hour" >"$list"
  ffmpeg -loglevel error -y -f concat -safe 0 -i "$list" -c:a pcm_s16le "$two.tmp.wav"
  mv "$two.tmp.wav" "$two"
  rm "$list"
fi
four=$work/four-hours.wav
if [[ $memory_hours == *4* && ! -f $four ]]; then
  list=$work/four-hours.txt
  printf "file '%s'\nfile '%s'\n" "$two" "$two" >"$list"
  ffmpeg -loglevel error -y -f concat -safe 0 -i "$list" -c:a pcm_s16le "$four.tmp.wav"
  mv "$four.tmp.wav" "$four"
  rm "$list"
fi

seconds() { # wall seconds of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

mp2=$work/one-hour.mp2.ts
if [[ ! -f $mp2 ]]; then
  ffmpeg -loglevel error -y -i "$hour" -c:a mp2 -b:a 192k -f mpegts "$mp2.tmp.ts"
  mv "$mp2.tmp.ts" "$mp2"
fi

for file in "$hour" "$mp2"; do
  plain=()
  declare -A verified=()
  for ((i = 0; i < runs; ++i)); do
    plain+=("$(seconds "$bin/tessaly-cut" -q "$file")")
    for option in "${verify_options[@]}"; do
      verified[$option]+="$(seconds "$bin/tessaly-cut" -q "$option" "$file") "
    done
  done
  p=$(printf '%s\n' "${plain[@]}" | median)
  echo "  plain runs: ${plain[*]}"
  for option in "${verify_options[@]}"; do
    v=$(printf '%s\n' ${verified[$option]} | median)
    printf '%s, %d runs each: plain %.3f s, %s %.3f s (median), ratio %.3f\n' \
      "$(basename "$file")" "$runs" "$p" "$option" "$v" "$(echo "$v / $p" | bc -l)"
    echo "  $option runs: ${verified[$option]}"
  done
  unset verified
done

if [[ -x /usr/bin/time ]]; then
  for hours in $memory_hours; do
    case $hours in 1) file=$hour ;; 2) file=$two ;; 4) file=$four ;; *) continue ;; esac
    for option in "" "${verify_options[@]}"; do
      kb=$( { /usr/bin/time -f %M "$bin/tessaly-cut" -q $option "$file" >/dev/null; } 2>&1 | tail -1)
      echo "peak memory $(basename "$file") ${option:-plain}: $kb kB"
    done
  done
fi
