#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The guides' block runner must pass a guide whose blocks work together and
# fail one with a failing block, an unset variable, sudo, a link to nothing,
# or no runnable block at all.
#
#   block_runner_test.sh RUNNER BIN_DIR FIXTURE_DIR
set -euo pipefail
runner=$1 bin_dir=$2 fixtures=$3
status=0

output=$("$runner" "$bin_dir" "$fixtures/blocks_that_work_together.md" 2>&1) || {
  echo "FAIL: a guide whose blocks work was refused:"
  echo "$output"
  status=1
}

for fixture in failing_block unset_variable sudo_in_a_block broken_link no_runnable_block; do
  if output=$("$runner" "$bin_dir" "$fixtures/$fixture.md" 2>&1); then
    echo "FAIL: $fixture.md passed:"
    echo "$output"
    status=1
  else
    echo "ok   $fixture.md fails: $(tail -n 1 <<<"$output")"
  fi
done

# The failure names the block that failed.
output=$("$runner" "$bin_dir" "$fixtures/failing_block.md" 2>&1) || true
grep -q 'failing_block.md:9 failed' <<<"$output" || {
  echo "FAIL: the failing block's line is not named:"
  echo "$output"
  status=1
}
exit $status
