#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a room includes a room above it. The analyzer's, from the bottom
# up: records/ (plain records) -> analysis/ and detection/ -> analyzer/;
# platform/ stands apart and analyzer/ may use it. The tools' (each tools/X a
# room): level-profile/ and timeline-picture/ -> report/ (the record of one
# analysed input) -> decode/ and formats/ -> output/ -> tessaly-cut/ (the
# command line and its orchestration), with remux/ (new recordings by
# stream copy) on decode/; result/ (a value or the reason for
# none) sits under them all. formats/ and output/ read their
# settings from the command line's record, tools/tessaly-cut/cut_options.h,
# which builds as a library of its own below them; no other file of
# tessaly-cut/. Prints every offending include.
set -euo pipefail
cd "$(dirname "$0")/.."

# room: the rooms its files may include
declare -A allowed=(
  [records]="records"
  [analysis]="analysis records"
  [detection]="detection records"
  [platform]="platform"
  [analyzer]="analyzer analysis detection records platform"
  [tools/result]="tools/result"
  [tools/level-profile]="tools/level-profile"
  [tools/timeline-picture]="tools/timeline-picture tools/level-profile"
  [tools/report]="tools/report tools/level-profile"
  [tools/decode]="tools/decode tools/report tools/result"
  [tools/formats]="tools/formats tools/result tools/report tools/timeline-picture tools/level-profile tools/tessaly-cut/cut_options.h"
  [tools/verification]="tools/verification analysis"
  [tools/fingerprint]="tools/fingerprint"
  [tools/archive]="tools/archive tools/result tools/fingerprint"
  [tools/tessaly-archive]="tools/tessaly-archive tools/archive tools/result tools/fingerprint"
  [tools/output]="tools/output tools/result tools/formats tools/report tools/level-profile tools/tessaly-cut/cut_options.h"
  [tools/remux]="tools/remux tools/decode tools/result tools/report"
)
status=0
for room in "${!allowed[@]}"; do
  while IFS=: read -r file line text; do
    path=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$text")
    # The room of an included file: its first folder, or under tools/ its
    # first two.
    included=$(sed -E 's/^(tools\/[^/]+|[^/]+)\/.*/\1/' <<<"$path")
    if [[ " ${allowed[$room]} " != *" $included "* && " ${allowed[$room]} " != *" $path "* ]]; then
      echo "$file:$line: $room/ must not include $included/: $text"
      status=1
    fi
  done < <(git grep --untracked -n -E '^#include "[^/"]+/' -- "$room/" || true)
done
if ((status == 0)); then
  echo "The rooms of the analyzer and of the tools include only themselves and the rooms below them."
fi
exit $status
