#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times tessaly-cut --archive on one recording against archives of growing
# size (the week's own, then grown with generated hours up to 1,000), side by
# side with --verify alone, once with the decoding on all cores (the
# default) and once on one decoding thread, and prints wall time, peak
# memory, the load average and the archive's size per hour. Each timing runs
# on a copy, so the archive does not grow with the recording timed. The
# grown archive is kept in WORK_DIR for the next run; remove it to start
# again from WEEK_ARCHIVE.
#
#   bench/archive/archive_speed.sh BUILD_DIR WEEK_ARCHIVE RECORDING [WORK_DIR]
set -euo pipefail
build=$1
week=$2
recording=$3
work=${4:-${TMPDIR:-/tmp}/tessaly-archive-speed}
here=$(cd "$(dirname "$0")" && pwd)
cut=$build/bin/tessaly-cut
mkdir -p "$work"
grown=$work/grown.sqlite
[[ -f $grown ]] || cp "$week" "$grown"
timed() {
  /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1
}
best() {  # the fastest of three runs: wall seconds and its peak KB
  local fastest="" line
  for _ in 1 2 3; do
    line=$("$@")
    if [[ -z $fastest ]] || awk -v a="${line%% *}" -v b="${fastest%% *}" 'BEGIN{exit !(a<b)}'; then
      fastest=$line
    fi
  done
  echo "$fastest"
}
load() { cut -d' ' -f1-3 /proc/loadavg; }
for hours in 0 10 100 1000; do
  /usr/bin/python3 "$here/grow_archive.py" "$grown" "$hours"
  size=$(stat -c %s "$grown")
  held=$(/usr/bin/python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT sum(duration)/3600 FROM recordings').fetchone()[0])" "$grown")
  for threads in default 1; do
    options=()
    [[ $threads == default ]] || options=(--decode-threads "$threads")
    run() {
      cp "$grown" "$work/copy.sqlite"
      rm -f "$work/copy.sqlite-wal" "$work/copy.sqlite-shm"
      cat "$work/copy.sqlite" >/dev/null  # in the page cache, as an archive in use is
      timed "$cut" -q "${options[@]}" --archive "$work/copy.sqlite" "$recording"
    }
    # Paired: --verify alone just before, under the same load.
    plain=$(best timed "$cut" -q "${options[@]}" --verify "$recording")
    with=$(best run)
    printf '%8.1f h archived, %6.1f MB (%.2f MB/h), decoding threads %s: --verify alone %s s, %s KB; --archive %s s, %s KB (%+.0f %%); load %s\n' \
      "$held" "$(echo "$size / 1048576" | bc -l)" "$(echo "$size / 1048576 / $held" | bc -l)" "$threads" \
      "${plain%% *}" "${plain##* }" "${with%% *}" "${with##* }" \
      "$(echo "(${with%% *} / ${plain%% *} - 1) * 100" | bc -l)" "$(load)"
  done
done
