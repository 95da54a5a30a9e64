#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up a Debian 12 machine (as root) with what the build needs, then
# configures, builds and runs the whole test suite in the release-ci preset
# (the release build with warnings as errors).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
install_missing_packages

cmake --preset release-ci
cmake --build --preset release-ci
ctest --preset release-ci
