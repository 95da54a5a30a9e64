// SPDX-License-Identifier: MIT
// Recordings made for the tests from the demo recording's sound (with its
// one break): a black picture with a white flash frame every ten seconds,
// a second sound track that beeps at the same moments, subtitles where the
// container holds them, and a title.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tools/media_events.h"

namespace tessaly::cut {

inline constexpr const char* kRecordingTitle = "Tessaly Test Show";

struct RecordingLayout {
  std::string extension;
  std::vector<std::string> codecs;  // ffmpeg's output options for the streams
  test::MediaStreamKinds streams;
};

void PrintTo(const RecordingLayout& layout, std::ostream* out);

// A DVB transport stream (MP2 sound, the title as service name, video
// without reordered frames), Matroska and MP4 (AAC sound, subtitles, video
// with two B-frames between references, shown before they are decoded).
const std::vector<RecordingLayout>& RecordingLayouts();

enum class FirstSound { kDemo, kBeeps };

// The demo's sound from `from` seconds on, in `layout`; `first` is the
// sound track that comes first (the one players play).
bool MakeRecording(const std::filesystem::path& path, const RecordingLayout& layout,
                   double from = 0.0, FirstSound first = FirstSound::kDemo);

// The recording's title, or a transport stream's service name.
std::string TitleOf(const std::filesystem::path& path);

}  // namespace tessaly::cut
