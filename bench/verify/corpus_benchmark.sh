#!/usr/bin/env bash
# Scores tessaly-cut on the labelled corpus: plain mode 10, plain mode 11 and
# each verified, plus the verification rules one at a time switched off.
#
#   bench/verify/corpus_benchmark.sh BUILD_DIR design|evaluation [WORK_DIR]
#
# The design set is the one to look at while changing the rules; the
# evaluation set is drawn from other seeds and is only for the final table.
set -euo pipefail

build=${1:?build directory, e.g. build/release}
set=${2:?design or evaluation}
work=${3:-/tmp/tessaly-corpus}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=$build/bin
jobs=${JOBS:-6}
corpus=$work/$set

if [[ ! -f $corpus/.complete ]]; then
  echo "corpus: making the $set recordings in $corpus" >&2
  "$bin/make-corpus" --set "$set" "$corpus" >/dev/null
  # Compressed copies of some recordings, as a recorder would store them.
  ffmpeg -loglevel error -y -i "$corpus/documentary.wav" -c:a mp2 -b:a 192k -f mpegts "$corpus/documentary.mp2.ts"
  ffmpeg -loglevel error -y -i "$corpus/mono-stereo.wav" -c:a ac3 -b:a 192k -f mpegts "$corpus/mono-stereo.ac3.ts"
  ffmpeg -loglevel error -y -i "$corpus/news.wav" -c:a aac -b:a 128k "$corpus/news.aac.m4a"
  for surround in "$corpus"/*-5.1.wav; do
    ffmpeg -loglevel error -y -channel_layout 5.1 -i "$surround" -c:a ac3 -b:a 384k -f mpegts "${surround%.wav}.ac3.ts"
    rm "$surround"
  done
  touch "$corpus/.complete"
fi

inputs=("$corpus"/*.wav "$corpus"/*.ts "$corpus"/*.m4a)
run() {
  local name=$1
  shift
  rm -rf "$work/results-$set/$name"
  "$bin/tessaly-cut" -q --jobs "$jobs" --format json --output-dir "$work/results-$set/$name" "$@" "${inputs[@]}"
}
run mode10 --mode 10
run mode11 --mode 11
run mode10-verified --mode 10 --verify
run mode11-verified --mode 11 --verify
for rule in drop snap add edges silence pauses; do
  run "mode10-verified-without-$rule" --mode 10 --verify-without "$rule"
done
python3 "$here/corpus_table.py" "$corpus" "$work/results-$set"
