#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a tracked source file does not start with its
# SPDX-License-Identifier line (after a #! line or a shellcheck shell
# directive); prints the files.
# scripts/add-licence-lines.sh adds the line where it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/licensed-files.sh

mapfile -t files < <(list_licensed_files | sort -u)
missing=()
for file in "${files[@]}"; do
  has_licence_line "$file" || missing+=("$file")
done
if ((${#missing[@]})); then
  echo "No SPDX-License-Identifier line at the top (run scripts/add-licence-lines.sh):"
  printf '  %s\n' "${missing[@]}"
  exit 1
fi
echo "All ${#files[@]} source files carry their SPDX-License-Identifier line."
