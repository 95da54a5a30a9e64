// SPDX-License-Identifier: MIT
// Renders the parts of a corpus recording as four stems (dialogue and bed,
// left and right), so one rendering can be mixed to stereo or to 5.1.
#pragma once

#include <cstdint>
#include <vector>

#include "corpus/recording_plan.h"
#include "corpus/speech_pool.h"

namespace tessaly::corpus {

struct Stems {
  std::vector<float> dialogueLeft, dialogueRight, bedLeft, bedRight;

  explicit Stems(std::size_t frames = 0)
      : dialogueLeft(frames), dialogueRight(frames), bedLeft(frames), bedRight(frames) {}
  std::size_t Frames() const { return dialogueLeft.size(); }
};

class PartRenderer {
 public:
  PartRenderer(std::uint32_t sampleRate, SpeechPool& speech)
      : sampleRate_(sampleRate), speech_(speech) {}

  // `frames` samples of the part (its length rounded by the caller).
  Stems Render(const Part& part, std::size_t frames);

 private:
  void Speech(std::uint64_t seed, const std::vector<std::string>& voices, double rmsDb,
              std::vector<float>& out);
  void Music(std::uint64_t seed, double rmsDb, std::vector<float>& left, std::vector<float>& right);
  void Noise(std::uint64_t seed, double rmsDb, std::vector<float>& out);

  std::uint32_t sampleRate_;
  SpeechPool& speech_;
};

// Scales `samples` to the given RMS level (dBFS) over its non-silent part.
void NormaliseRms(std::vector<float>& samples, double rmsDb);

}  // namespace tessaly::corpus
