#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package and checks it as a user would meet it: its
# control data, lintian (which must find no error), and the extracted
# tools, which must run from wherever the package is unpacked and analyse
# the demo recording exactly as the release build does.
#
#   packaging/check_debian_package.sh [RELEASE_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
release_build=${1:-build/release}

cmake --preset package >/dev/null
cmake --build --preset package
(cd build/package && cpack -G DEB)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
deb=build/package/tessaly_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "no package $deb" >&2; exit 1; }

dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
# Every finding is shown; errors fail the check.
lintian --fail-on error --display-info "$deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
bin=$scratch/root/usr/bin
for tool in tessaly-cut tessaly-regsvr make-demo-recording; do
  [[ $("$bin/$tool" --version | head -n 1) == "$tool $version" ]] ||
    { echo "$tool --version does not say $version" >&2; exit 1; }
done
[[ -x $bin/tessaly-dvr-hook ]] || { echo "the package has no tessaly-dvr-hook" >&2; exit 1; }
[[ -f $scratch/root/usr/share/doc/tessaly/examples/Pentrio.cfg ]] ||
  { echo "the package has no Pentrio.cfg sample" >&2; exit 1; }
[[ -d $scratch/root/var/lib/tessaly/settings ]] || { echo "the package has no settings store" >&2; exit 1; }
"$bin/tessaly-regsvr" --help | grep -A1 -x 'FILES' | grep -qx ' */var/lib/tessaly/settings' ||
  { echo "the packaged tessaly-regsvr does not use /var/lib/tessaly/settings" >&2; exit 1; }
"$bin/make-demo-recording" "$scratch/demo.wav"
"$bin/tessaly-cut" -v "$scratch/demo.wav" | tee "$scratch/package.json"
grep -q '"commercial": \[{' "$scratch/package.json" || { echo "no break found" >&2; exit 1; }
if [[ -x $release_build/bin/tessaly-cut ]]; then
  "$release_build/bin/tessaly-cut" -q "$scratch/demo.wav" | cmp - "$scratch/package.json" ||
    { echo "the packaged tessaly-cut gives other results than $release_build" >&2; exit 1; }
fi
# The same recording through FFmpeg's demuxer (a stream asked for by its
# index goes there): the packaged media module is found and loads.
"$bin/tessaly-cut" -q --audio-stream 0 "$scratch/demo.wav" | cmp - "$scratch/package.json" ||
  { echo "the packaged tessaly-cut does not decode through its media module" >&2; exit 1; }
# GStreamer finds the packaged plugin where the package puts it.
plugins=$scratch/root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/gstreamer-1.0
GST_PLUGIN_PATH=$plugins GST_REGISTRY=$scratch/registry.bin gst-inspect-1.0 tessalycut |
  grep "Filename *$plugins/libgsttessaly.so" >/dev/null ||
  { echo "gst-inspect-1.0 does not find the packaged plugin" >&2; exit 1; }
echo "Debian package $deb checked"
