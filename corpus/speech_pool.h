// SPDX-License-Identifier: MIT
// Spoken sentences from espeak-ng, made once per voice into a cache folder
// and read back as mono PCM at the recording's rate.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tessaly::corpus {

class SpeechPool {
 public:
  // `cacheDirectory` keeps the spoken files between runs.
  SpeechPool(std::string cacheDirectory, std::uint32_t sampleRate);

  // Sentence `index` (any number; a fixed pool is cycled) spoken by `voice`,
  // as samples in [-1, 1] at the pool's rate. Empty when espeak-ng failed.
  const std::vector<float>& Sentence(const std::string& voice, std::uint64_t index);

  static const std::vector<std::string>& ProgrammeVoices();
  static const std::vector<std::string>& AnnouncerVoices();

 private:
  std::string cacheDirectory_;
  std::uint32_t sampleRate_;
  std::map<std::pair<std::string, std::uint64_t>, std::vector<float>> sentences_;
};

// Sentence `index` of the fixed text pool.
std::string SentenceText(std::uint64_t index);

// Reads a 16-bit PCM WAV file as mono samples in [-1, 1]; sets `rate`.
bool ReadMonoWav(const std::string& path, std::vector<float>& samples, std::uint32_t& rate);

}  // namespace tessaly::corpus
