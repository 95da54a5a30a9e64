#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs two builds of tessaly-cut on the same recordings in every output format
# and fails unless their result files are byte for byte the same. For moves
# and refactorings that must not change a result.
#
#   scripts/compare-tool-output.sh BEFORE_BIN_DIR AFTER_BIN_DIR [WORK_DIR]
#
# Each BIN_DIR holds tessaly-cut with its filter module beside it, as
# build/release/bin does. The recordings are made with AFTER's
# make-demo-recording and ffmpeg: the demo WAV, MP2 in a transport stream,
# AC-3 in a transport stream (also damaged, so chunked decoding hands over to
# a sequential decode), AAC in a transport stream, and 5.1 as AC-3 and as
# WAV. Each is read sequentially (--decode-threads 1) and with the default threads.
set -euo pipefail

if (($# < 2)); then
  echo "usage: $0 BEFORE_BIN_DIR AFTER_BIN_DIR [WORK_DIR]" >&2
  exit 2
fi
before=$(realpath "$1")
after=$(realpath "$2")
work=${3:-$(mktemp -d)}
mkdir -p "$work"
inputs=$work/inputs
mkdir -p "$inputs"

"$after/make-demo-recording" "$inputs/demo.wav" >/dev/null
encode() {  # NAME ffmpeg-arguments...
  local name=$1
  shift
  ffmpeg -nostdin -loglevel error -y -i "$inputs/demo.wav" "$@" "$inputs/$name"
}
encode mp2.ts -c:a mp2 -b:a 192k -f mpegts
encode ac3.ts -c:a ac3 -b:a 192k -f mpegts
encode aac.ts -c:a aac -b:a 128k -f mpegts
# 5.1 with different sound in every channel, for the downmix: decoded to
# planar float from AC-3, packed 16-bit, 32-bit and float from WAV.
surround='pan=5.1(side)|FL=c0|FR=c1|FC=0.5*c0+0.5*c1|LFE=0.3*c0|SL=0.6*c0|SR=0.7*c1'
encode ac3-5.1.ts -af "$surround" -c:a ac3 -b:a 384k -f mpegts
encode s16-5.1.wav -af "$surround" -c:a pcm_s16le
encode s32-5.1.wav -af "$surround" -c:a pcm_s32le
encode f32-5.1.wav -af "$surround" -c:a pcm_f32le
# Junk over stretches of the middle, as a weak signal leaves it.
cp "$inputs/ac3.ts" "$inputs/ac3-damaged.ts"
size=$(stat -c %s "$inputs/ac3-damaged.ts")
for ((at = size / 5; at < size * 4 / 5; at += 900000)); do
  printf '%*s' 700 '' | tr ' ' '\377' | dd of="$inputs/ac3-damaged.ts" bs=1 seek="$at" conv=notrunc status=none
done

formats=json,edl,ffmetadata,csv,txt,marks,svg
status=0
for input in "$inputs"/*; do
  for threads in 1 default; do
    thread_option=()
    [[ $threads == default ]] || thread_option=(--decode-threads "$threads")
    for side in before after; do
      bin=${!side}
      out=$work/$side/$(basename "$input")-$threads
      rm -rf "$out"
      mkdir -p "$out"
      "$bin/tessaly-cut" -q "${thread_option[@]}" --format "$formats" --output-dir "$out" \
        "$input" >"$out/stdout" 2>"$out/stderr" || echo "exit $?" >>"$out/stderr"
      "$bin/tessaly-cut" -q --verify "${thread_option[@]}" "$input" >"$out/verified.json" \
        2>>"$out/stderr" || echo "exit $?" >>"$out/stderr"
    done
    if ! diff -r "$work/before/$(basename "$input")-$threads" \
      "$work/after/$(basename "$input")-$threads" >/dev/null; then
      echo "differs: $(basename "$input") with threads $threads"
      diff -r "$work/before/$(basename "$input")-$threads" \
        "$work/after/$(basename "$input")-$threads" | head -20 || true
      status=1
    fi
  done
done
files=$(find "$work/after" -type f | wc -l)
if ((status == 0)); then
  echo "The same $files result files from both builds (in $work)."
fi
exit $status
