// SPDX-License-Identifier: MIT
// What a generated recording shows and sounds, read back by decoding it:
// the times of its white flash frames and of the starts of its beeps, on
// the file's own timestamps, to check that sound stays with picture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::test {

struct MediaStreamKinds {
  int video = 0;
  int audio = 0;
  int subtitle = 0;
  int other = 0;

  bool operator==(const MediaStreamKinds&) const = default;
};

// The streams of `path` by kind.
MediaStreamKinds StreamKindsOf(const std::filesystem::path& path);

// The file's duration in seconds as its demuxer reports it; -1 when it
// cannot be opened.
double DurationOf(const std::filesystem::path& path);

// The presentation times of the frames of the first video stream whose
// mean brightness is more than half of full white, in seconds from the
// file's start.
std::vector<double> FlashTimes(const std::filesystem::path& path);

// The times at which the sound of audio stream number `audioStream`
// (counting audio streams only) rises above half of full scale after at
// least `quietSeconds` below a tenth of it, in seconds from the file's
// start.
std::vector<double> BeepTimes(const std::filesystem::path& path, int audioStream,
                              double quietSeconds);

// The title of each chapter, with its start in seconds.
struct ChapterMark {
  double start = 0.0;
  std::string title;
};
std::vector<ChapterMark> ChaptersOf(const std::filesystem::path& path);

// The container-level tag `key` (after that, the first programme's), or
// empty.
std::string TagOf(const std::filesystem::path& path, const std::string& key);

}  // namespace tessaly::test
