# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# What the whole-run timing scripts share (sourced): a scratch folder removed
# on exit, the load, and one run timed by /usr/bin/time.

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }

# Runs a command quietly; prints "WALL CPU MB" with DIGITS decimals (3 unless
# given). A run that fails stops the benchmark: its time would mean nothing.
#   timed_run [-d DIGITS] COMMAND...
timed_run() {
  local digits=3
  if [[ $1 == -d ]]; then
    digits=$2
    shift 2
  fi
  if ! /usr/bin/time -f "%e %U %S %M" -o "$scratch/time" "$@" >/dev/null 2>&1; then
    echo "failed: $*" >&2
    kill -TERM $$  # from within the reading subshell: stop the whole benchmark
  fi
  awk -v d="$digits" '{printf "%.*f %.*f %d\n", d, $1, d, $2 + $3, $4 / 1024}' "$scratch/time"
}
