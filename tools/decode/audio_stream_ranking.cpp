// SPDX-License-Identifier: MIT
#include "tools/decode/audio_stream_ranking.h"

#include <algorithm>
#include <sstream>

namespace tessaly::cut {
namespace {

std::string Describe(const AudioStreamCandidate& candidate) {
  std::ostringstream text;
  text << '#' << candidate.index << " (" << candidate.codecName << ", " << candidate.layoutName
       << ", " << candidate.sampleRate << " Hz)";
  return text.str();
}

std::string WhyRank(const AudioStreamCandidate& chosen, StreamRank rank) {
  const std::string shape =
      std::to_string(chosen.channels) + " channels at " + std::to_string(chosen.sampleRate) + " Hz";
  switch (rank) {
    case StreamRank::kUnconverted:
      return "its " + shape + " reach the filter unconverted";
    case StreamRank::kStereoOtherRate:
      return "no stream has 2 channels at 44100 or 48000 Hz; its " + shape +
             " need resampling only";
    case StreamRank::kOther:
      break;
  }
  return "no stream has 2 channels; its " + shape + " are converted to stereo";
}

}  // namespace

StreamRank RankOf(const AudioStreamCandidate& candidate) {
  if (candidate.channels != 2) {
    return StreamRank::kOther;
  }
  return candidate.sampleRate == 44100 || candidate.sampleRate == 48000
             ? StreamRank::kUnconverted
             : StreamRank::kStereoOtherRate;
}

std::optional<AudioStreamChoice> RankAudioStreams(
    const std::vector<AudioStreamCandidate>& candidates, const TieBreaker& ffmpegChoice) {
  if (candidates.empty()) {
    return std::nullopt;
  }
  StreamRank best = StreamRank::kOther;
  for (const AudioStreamCandidate& candidate : candidates) {
    best = std::min(best, RankOf(candidate));
  }
  std::vector<int> equals;
  std::vector<int> all;
  for (const AudioStreamCandidate& candidate : candidates) {
    all.push_back(candidate.index);
    if (RankOf(candidate) == best) {
      equals.push_back(candidate.index);
    }
  }
  const auto find = [&candidates](int index) {
    return std::find_if(candidates.begin(), candidates.end(),
                        [index](const AudioStreamCandidate& c) { return c.index == index; });
  };
  int index = equals.size() == 1 ? equals.front() : ffmpegChoice(equals);
  if (find(index) == candidates.end()) {
    index = equals.front();  // a tie-breaker that named none of them
  }
  const AudioStreamCandidate& chosen = *find(index);

  AudioStreamChoice choice;
  choice.index = index;
  choice.reason = "audio stream " + Describe(chosen) + " chosen: " +
                  (candidates.size() == 1 ? "the only audio stream" : WhyRank(chosen, best));
  if (equals.size() > 1) {
    choice.reason +=
        "; FFmpeg's choice among the " + std::to_string(equals.size()) + " streams like it";
  }
  if (candidates.size() > 1) {
    const int overall = ffmpegChoice(all);
    const auto ffmpegBest = find(overall);
    if (overall == index) {
      choice.reason += " (also FFmpeg's best stream)";
    } else if (ffmpegBest != candidates.end()) {
      choice.reason += " (FFmpeg's best stream would be " + Describe(*ffmpegBest) + ")";
    }
  }
  return choice;
}

}  // namespace tessaly::cut
