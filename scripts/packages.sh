# SPDX-License-Identifier: MIT
# The Debian packages the project builds and tests with; sourced by the
# other scripts.
TESSALY_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev ffmpeg
  libebur128-dev  # loudness of the level profile
  # The Windows filter module, and Wine's DirectShow graph to test it in
  # (64-bit Wine only; Wine's WAVE Parser needs GStreamer's wavparse).
  mingw-w64 g++-mingw-w64-x86-64 wine wine64 gstreamer1.0-plugins-good
  clang-format
  man-db lintian dpkg-dev file
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  espeak-ng python3  # the labelled corpus: speech and the scorer
  locales  # a comma-decimal locale for the configuration reader test
  clang libclang-rt-14-dev  # the libFuzzer targets (fuzz preset)
  librsvg2-bin libxml2-utils  # pictures: rendering and validation in the tests
)

install_missing_packages() {
  local missing=()
  for package in "${TESSALY_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}
