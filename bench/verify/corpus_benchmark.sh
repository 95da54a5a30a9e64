#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Scores tessaly-cut on the labelled recordings of every channel style: plain
# mode 10 and 11, each with --verify, and mode 10 --verify with each cue
# switched off in turn.
#
#   bench/verify/corpus_benchmark.sh BUILD_DIR [SEEDS [WORK_DIR]]
#
# SEEDS is design (default; the set to look at while tuning) or fresh (seeds
# never used for tuning, for the final figures). WORK_DIR defaults to
# /tmp/tessaly-styles. Environment:
#   STYLES   styles to run (default: continental network satellite control regional)
#   CUES     cues for the ablation runs (default: gaps cuts rhythm filter
#            loudness stereo spectrum recurrence)
#   CONFIGS  run only these configurations (e.g. "mode10-verify mode11-verify");
#            mode10-verify-both-modes and mode11-verify-both-modes (--verify
#            with the filter's results in both modes) run only when named here
#   JOBS     recordings analysed (and made) at once (default 8)
#   CORPORA  a folder of ready corpora: CORPORA/STYLE/SEEDS is used instead of
#            making WORK_DIR/STYLE/SEEDS when it holds a .complete marker
#
# Each style's recordings are made once (WORK_DIR/STYLE/SEEDS/.complete).
# Results go to WORK_DIR/results/SEEDS/STYLE/CONFIG/, with the style's truth
# files in WORK_DIR/results/SEEDS/STYLE/truth/. Plain-mode results are kept
# and reused while the tessaly-cut binary, its filter module and the
# recordings are unchanged; --verify results are always made afresh.
set -euo pipefail

build=${1:?build directory, e.g. build/release}
seeds=${2:-design}
work=${3:-/tmp/tessaly-styles}
case $seeds in
  design|fresh) ;;
  *) echo "corpus_benchmark.sh: SEEDS is design or fresh, not '$seeds'" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$build" && pwd)
cut=$build/bin/tessaly-cut
[[ -x $cut ]] || { echo "corpus_benchmark.sh: no tessaly-cut in $build/bin" >&2; exit 2; }
styles=${STYLES:-continental network satellite control regional}
cues=${CUES:-gaps cuts rhythm filter loudness stereo spectrum recurrence}
jobs=${JOBS:-8}
python=/usr/bin/python3

all_configs="mode10 mode11 mode10-verify mode11-verify"
for cue in $cues; do
  all_configs+=" mode10-verify-without-$cue"
done
configs=${CONFIGS:-$all_configs}

options_of() {
  case $1 in
    mode10) echo "--mode 10" ;;
    mode11) echo "--mode 11" ;;
    mode10-verify) echo "--mode 10 --verify" ;;
    mode11-verify) echo "--mode 11 --verify" ;;
    mode10-verify-both-modes) echo "--mode 10 --verify-both-modes" ;;
    mode11-verify-both-modes) echo "--mode 11 --verify-both-modes" ;;
    mode10-verify-without-*) echo "--mode 10 --verify-without ${1#mode10-verify-without-}" ;;
    *) return 1 ;;
  esac
}
for config in $configs; do
  options_of "$config" >/dev/null || { echo "corpus_benchmark.sh: unknown configuration '$config'" >&2; exit 2; }
done

# What a plain-mode result depends on: the program, its filter module, the recordings.
binary_stamp=$(cat "$cut" "$build"/bin/*.so 2>/dev/null | sha256sum | cut -c1-64)

corpus_of() {
  local style=$1
  if [[ -n ${CORPORA:-} && -f $CORPORA/$style/$seeds/.complete ]]; then
    echo "$CORPORA/$style/$seeds"
    return
  fi
  local dir=$work/$style/$seeds
  if [[ ! -f $dir/.complete ]]; then
    echo "corpus: making the $seeds recordings of $style in $dir" >&2
    rm -rf "$dir"
    mkdir -p "$dir"
    local started=$SECONDS
    if ! "$python" "$root/corpus/styles/$style/make_recordings.py" --seeds "$seeds" "$dir" --jobs "$jobs" >&2; then
      echo "corpus: making the $style recordings failed" >&2
      return 1
    fi
    echo "corpus: $style made in $((SECONDS - started)) s" >&2
    touch "$dir/.complete"
  fi
  echo "$dir"
}

failed=0
for style in $styles; do
  if [[ ! -f $root/corpus/styles/$style/make_recordings.py ]]; then
    echo "style $style: no corpus/styles/$style/make_recordings.py yet, skipped" >&2
    continue
  fi
  corpus=$(corpus_of "$style") || { failed=1; continue; }
  mapfile -t inputs < <(find "$corpus" -maxdepth 1 -type f ! -name '.*' ! -name '*.json' \
                          ! -name '*.part' ! -name '*.txt' ! -name '*.md' | LC_ALL=C sort)
  if [[ ${#inputs[@]} -eq 0 ]]; then
    echo "style $style: no recordings in $corpus" >&2
    failed=1
    continue
  fi
  out=$work/results/$seeds/$style
  mkdir -p "$out"
  rm -rf "$out/truth"
  mkdir -p "$out/truth"
  cp "$corpus"/*.truth.json "$out/truth/"
  input_stamp=$(for f in "${inputs[@]}"; do stat -c '%n %s %Y' "$f"; done | sha256sum | cut -c1-64)
  for config in $configs; do
    dir=$out/$config
    stamp="$binary_stamp $input_stamp"
    if [[ $config != *verify* && -f $dir/.stamp && $(cat "$dir/.stamp") == "$stamp" ]]; then
      echo "$style $config: reusing the results of the same tessaly-cut" >&2
      continue
    fi
    echo "$style $config: ${#inputs[@]} files" >&2
    rm -rf "$dir" "$dir.part"
    mkdir -p "$dir.part"
    read -r -a options <<<"$(options_of "$config")"
    status=0
    "$cut" -q --jobs "$jobs" --format json --output-dir "$dir.part" "${options[@]}" "${inputs[@]}" || status=$?
    if [[ $status -ne 0 ]]; then
      echo "$style $config: tessaly-cut exited with $status; its results are kept, missing ones show as such" >&2
      failed=1
    else
      echo "$stamp" >"$dir.part/.stamp"
    fi
    mv "$dir.part" "$dir"
  done
done

"$python" "$here/corpus_table.py" "$work/results/$seeds"
exit $failed
