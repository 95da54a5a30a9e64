# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# The Debian packages the project builds and tests with, the one list of them;
# sourced by the other scripts (bash).

# What building tessaly-cut and its filter module needs, and no more.
TESSALY_TOOL_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libebur128-dev  # loudness of the level profile
  libsqlite3-dev  # the archive of --archive
)

# Everything the whole build and its tests use.
TESSALY_PACKAGES=(
  "${TESSALY_TOOL_PACKAGES[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  ffmpeg
  # The Windows filter modules for 64-bit and 32-bit hosts, their setup
  # program, and Wine's DirectShow graph to test them in: a WoW64 prefix
  # with 64-bit and 32-bit Wine (the i386 architecture, see
  # TESSALY_FOREIGN_ARCHITECTURES); Wine's WAVE Parser needs GStreamer's
  # wavparse in each bitness.
  mingw-w64 g++-mingw-w64-x86-64 g++-mingw-w64-i686 nsis
  wine wine64 wine32:i386 gstreamer1.0-plugins-good gstreamer1.0-plugins-good:i386
  clang-format
  man-db lintian dpkg-dev file
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  espeak-ng python3  # the labelled corpus: speech and the scorer
  locales  # a comma-decimal locale for the configuration reader test
  clang libclang-rt-14-dev  # the libFuzzer targets (fuzz preset)
  librsvg2-bin libxml2-utils  # pictures: rendering and validation in the tests
  mplayer mpv  # the players that read the edit lists and chapters, run by the tests
)

# Recorded material of the regional corpus style (corpus/styles/regional), which
# only making that corpus needs: spoken words by human speakers in many languages,
# tracker-module music, and game music with recorded applause. Not part of
# TESSALY_PACKAGES, since neither the build nor its tests make corpora; install
# with: install_missing_packages "${TESSALY_CORPUS_PACKAGES[@]}"
TESSALY_CORPUS_PACKAGES=(
  ktuberling-data pingus-data frozen-bubble-data
  wesnoth-1.16-music sound-theme-freedesktop  # shared with the other styles
  espeak-ng ffmpeg python3-numpy python3-scipy
)

# The foreign dpkg architectures some of TESSALY_PACKAGES come from.
TESSALY_FOREIGN_ARCHITECTURES=(i386)

# The packages named (all of TESSALY_PACKAGES without any) that are not
# installed, one a line.
missing_packages() {
  (($#)) || set -- "${TESSALY_PACKAGES[@]}"
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      echo "$package"
  done
}

# Installs the packages named (all without any) that are missing.
install_missing_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    # A package of a foreign architecture (name:arch) is only known to apt
    # once dpkg has that architecture, before the package lists are fetched.
    local architecture
    for architecture in "${TESSALY_FOREIGN_ARCHITECTURES[@]}"; do
      dpkg --print-foreign-architectures | grep -qx "$architecture" ||
        "${sudo[@]}" dpkg --add-architecture "$architecture"
    done
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}
