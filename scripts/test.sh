#!/usr/bin/env bash
# Sets up a Debian 12 machine (as root) with what the build needs, then
# configures, builds and runs the whole test suite in the release preset.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
install_missing_packages

cmake --preset release
cmake --build --preset release
ctest --preset release
