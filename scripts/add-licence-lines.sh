#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Puts the SPDX-License-Identifier line at the top of every tracked source
# file that lacks it (after a #! line or a shellcheck shell directive),
# keeping each file's mode. Safe to run
# again, for example after a merge brought new files.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/licensed-files.sh

added=0
while read -r file; do
  has_licence_line "$file" && continue
  line=$(licence_line_for "$file")
  if must_stay_first "$(sed -n 1p "$file")"; then
    sed -i "1a $line" "$file"
  else
    sed -i "1i $line" "$file"
  fi
  added=$((added + 1))
done < <(list_licensed_files | sort -u)
echo "Added the licence line to $added file(s)."
