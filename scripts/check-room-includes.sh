#!/usr/bin/env bash
# Fails when a room of the analyzer includes a room above it. From the bottom
# up: records/ (plain records) -> analysis/ and detection/ -> analyzer/;
# platform/ stands apart and analyzer/ may use it. Prints every offending
# include.
set -euo pipefail
cd "$(dirname "$0")/.."

# room: the rooms its files may include
declare -A allowed=(
  [records]="records"
  [analysis]="analysis records"
  [detection]="detection records"
  [platform]="platform"
  [analyzer]="analyzer analysis detection records platform"
)
status=0
for room in "${!allowed[@]}"; do
  while IFS=: read -r file line text; do
    included=$(sed -E 's/^#include "([^/"]+)\/.*/\1/' <<<"$text")
    if [[ " ${allowed[$room]} " != *" $included "* ]]; then
      echo "$file:$line: $room/ must not include $included/: $text"
      status=1
    fi
  done < <(git grep --untracked -n -E '^#include "[^/"]+/' -- "$room/" || true)
done
if ((status == 0)); then
  echo "The analyzer's rooms include only themselves and the rooms below them."
fi
exit $status
