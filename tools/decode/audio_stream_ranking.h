// SPDX-License-Identifier: MIT
// Which audio stream of a recording to analyse.
//
// DVB recordings often carry the same programme twice: stereo MP2 or AAC,
// and 5.1 AC-3 at a higher bit rate. FFmpeg's best stream is the one with the
// higher bit rate, but the stereo track reaches the filter unconverted. So
// the streams are ranked first by how little conversion they need, and only
// among equals does FFmpeg's choice decide.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::cut {

struct AudioStreamCandidate {
  int index = -1;  // in the file
  std::string codecName;
  std::string layoutName;  // e.g. "stereo", "5.1(side)"
  int channels = 0;
  int sampleRate = 0;
};

// Lower is better.
enum class StreamRank {
  kUnconverted = 0,      // 2 channels at 44100 or 48000 Hz
  kStereoOtherRate = 1,  // 2 channels, resampled
  kOther = 2,            // mono or multichannel
};

StreamRank RankOf(const AudioStreamCandidate& candidate);

struct AudioStreamChoice {
  int index = -1;
  std::string reason;  // one line for -v
};

// FFmpeg's choice among the streams with the given indices.
using TieBreaker = std::function<int(const std::vector<int>& indices)>;

// Chooses among `candidates` (the decodable audio streams); nullopt when
// there are none.
std::optional<AudioStreamChoice> RankAudioStreams(
    const std::vector<AudioStreamCandidate>& candidates, const TieBreaker& ffmpegChoice);

}  // namespace tessaly::cut
