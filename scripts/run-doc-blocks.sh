#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the shell blocks of Markdown guides that are marked runnable (a fence
# whose info string is "sh runnable"), the way a reader pastes them: each
# guide's blocks in order, in one POSIX shell with -e and -u, in a fresh empty
# folder, with BIN_DIR (the tools of a build) first on PATH. Also refuses
# `sudo` in any sh block, since the guides are written for root, and a
# relative link to a file that does not exist.
#
#   scripts/run-doc-blocks.sh BIN_DIR FILE.md...
#
# Fails when a block fails, when a sh block calls sudo, when a link leads
# nowhere, or when no file holds a runnable block (a marker spelt wrongly
# would otherwise pass silently).
set -euo pipefail

(($# >= 2)) || { echo "usage: $0 BIN_DIR FILE.md..." >&2; exit 2; }
bin_dir=$(cd "$1" && pwd)
shift
[[ -x $bin_dir/tessaly-cut ]] || { echo "docs: no tessaly-cut in $bin_dir" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A fence opens with ``` and an info string without backticks and closes
# with a bare ```, as in CommonMark; ```` ```sh ```` in a line of prose is
# code, not a fence.

# Prints the script of one guide: each runnable block preceded by a line that
# names where it starts, so that a failure says which block it was.
extract_runnable_blocks() {
  awk -v file="$1" '
    /^```[^`]*$/ && !inside {
      inside = 1
      runnable = ($0 == "```sh runnable")
      if (runnable) { blocks++; printf "doc_block=\"%s:%d\"\n", file, NR }
      next
    }
    /^```+[ \t]*$/ && inside { inside = 0; runnable = 0; next }
    inside && runnable { print }
    END { if (inside) { printf "unterminated code block in %s\n", file > "/dev/stderr"; exit 3 } }
  ' "$1"
}

# Lists "FILE:LINE" of every line that calls sudo inside a ```sh block.
find_sudo_in_sh_blocks() {
  awk -v file="$1" '
    /^```[^`]*$/ && !inside { inside = 1; shell = ($0 ~ /^```sh( |$)/); next }
    /^```+[ \t]*$/ && inside { inside = 0; shell = 0; next }
    inside && shell && /(^|[^[:alnum:]_-])sudo([^[:alnum:]_-]|$)/ { printf "%s:%d\n", file, NR }
  ' "$1"
}

# Lists the relative link targets of a guide (Markdown links and images,
# anchors cut off) that name no file or folder beside it.
find_broken_links() {
  local target
  { grep -o '](\([^)]*\))' "$1" || true; } | sed 's/^](//; s/)$//; s/#.*//' |
    while read -r target; do
      if [[ -n $target && $target != *://* && ! -e $(dirname "$1")/$target ]]; then
        echo "$1: $target"
      fi
    done
}

failures=0
guides_run=0
for guide in "$@"; do
  broken_links=$(find_broken_links "$guide")
  if [[ -n $broken_links ]]; then
    echo "docs: links to nothing: $broken_links" >&2
    failures=$((failures + 1))
  fi
  sudo_lines=$(find_sudo_in_sh_blocks "$guide")
  if [[ -n $sudo_lines ]]; then
    echo "docs: sudo in a shell block (the guides are run as root): $sudo_lines" >&2
    failures=$((failures + 1))
  fi

  script=$scratch/$(basename "$guide").sh
  extract_runnable_blocks "$guide" >"$script.body"
  [[ -s $script.body ]] || continue
  {
    echo 'doc_block=""'
    echo 'trap '\''status=$?; [ "$status" -eq 0 ] || echo "docs: the block at $doc_block failed ($status)" >&2'\'' EXIT'
    echo 'set -eu'
    cat "$script.body"
  } >"$script"

  folder=$scratch/$(basename "$guide" .md)
  mkdir "$folder"
  echo "docs: $guide ($(grep -c '^doc_block=' "$script.body") runnable blocks) in a fresh folder"
  if (cd "$folder" && PATH="$bin_dir:$PATH" sh "$script" >"$folder.log" 2>&1); then
    guides_run=$((guides_run + 1))
  else
    cat "$folder.log" >&2
    failures=$((failures + 1))
  fi
done

if ((guides_run + failures == 0)); then
  echo "docs: no block marked \`\`\`sh runnable in: $*" >&2
  exit 1
fi
((failures == 0)) || { echo "docs: $failures guide(s) failed" >&2; exit 1; }
echo "docs: the runnable blocks of $guides_run guide(s) ran"
