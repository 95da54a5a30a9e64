#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Scores --archive on a generated week of one channel (corpus/styles/week):
# every recording with --verify alone, then day by day in airing order with
# a new archive, then the whole week as one run (--jobs 4) with another.
#
#   bench/archive/week_benchmark.sh BUILD_DIR design|fresh [WORK_DIR]
set -euo pipefail
build=$1
seeds=$2
work=${3:-${TMPDIR:-/tmp}/tessaly-week}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cut=$build/bin/tessaly-cut
[[ -x $cut ]] || { echo "week_benchmark.sh: no tessaly-cut in $build/bin" >&2; exit 2; }
media=$work/$seeds
if [[ ! -f $media/week-10.truth.json ]]; then
  /usr/bin/python3 "$root/corpus/styles/week/make_recordings.py" --seeds "$seeds" "$media"
fi
mapfile -t inputs < <(find "$media" -maxdepth 1 -name 'week-*' ! -name '*.json' | sort)

runs=$work/$seeds-runs
rm -rf "$runs"
mkdir -p "$runs/plain" "$runs/daily" "$runs/week"
for input in "${inputs[@]}"; do
  name=$(basename "${input%.*}")
  "$cut" -q --verify "$input" >"$runs/plain/$name.json"
done
for input in "${inputs[@]}"; do
  name=$(basename "${input%.*}")
  "$cut" -q --archive "$runs/daily.sqlite" "$input" >"$runs/daily/$name.json"
done
"$cut" -q --jobs 4 --archive "$runs/week.sqlite" --output-dir "$runs/week-out" "${inputs[@]}"
for input in "${inputs[@]}"; do
  name=$(basename "${input%.*}")
  mv "$runs/week-out/$name".*json "$runs/week/$name.json"
done
/usr/bin/python3 "$here/score_week.py" "$media" "$runs/plain" "$runs/daily" "$runs/week"
ls -l "$runs/daily.sqlite" "$runs/week.sqlite"
