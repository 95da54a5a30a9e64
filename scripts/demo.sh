#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The main job in one command: on a Debian 12 machine, installs what the build
# needs (as root), builds Tessaly, makes the demo recording and prints the
# commercial breaks tessaly-cut finds in it.
#
#   sudo scripts/demo.sh            # or as root: scripts/demo.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# Paths are said relative to the checkout, the same on every machine.
cd "$root"
build=build/demo
# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"

mapfile -t missing < <(missing_packages "${TESSALY_TOOL_PACKAGES[@]}")
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "demo: these packages are missing; run as root or install them: ${missing[*]}" >&2
    exit 1
  fi
  echo "demo: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

echo "demo: building in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTESSALY_BUILD_TESTS=OFF -DTESSALY_BUILD_BENCHMARKS=OFF -DTESSALY_BUILD_GSTREAMER=OFF >/dev/null
cmake --build "$build" --target tessaly-cut make-demo-recording -- -j"$(nproc)" >/dev/null

echo "demo: making the demo recording"
"$build/bin/make-demo-recording" "$build/demo.wav"

echo "demo: tessaly-cut $build/demo.wav"
"$build/bin/tessaly-cut" "$build/demo.wav"

echo "demo: the commercial breaks found:"
"$build/bin/tessaly-cut" -q --format edl "$build/demo.wav" |
  awk -F '\t' '{ printf "  commercial break from %.1f s to %.1f s (%.1f s)\n", $1, $2, $2 - $1; found = 1 }
               END { if (!found) print "  none" }'
