// SPDX-License-Identifier: MIT
#include "corpus/speech_pool.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "corpus/random_source.h"

namespace tessaly::corpus {
namespace {

constexpr std::uint64_t kSentencesPerVoice = 24;

const char* const kWords[] = {
    "the",      "harbour", "committee", "evening",  "river",  "said",    "never",     "garden",
    "station",  "morning", "council",   "about",    "winter", "village", "answer",    "market",
    "letter",   "found",   "under",     "history",  "people", "weather", "bridge",    "began",
    "quietly",  "across",  "north",     "today",    "family", "island",  "promise",   "journey",
    "old",      "light",   "doctor",    "street",   "small",  "after",   "would",     "water",
    "mountain", "every",   "between",   "thousand", "while",  "records", "important", "yesterday",
};

std::uint32_t ReadLittle(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | bytes[i];
  }
  return value;
}

}  // namespace

std::string SentenceText(std::uint64_t index) {
  RandomSource random(0x5EED0000 + index);
  std::string text;
  const int sentences = random.Integer(2, 3);
  for (int s = 0; s < sentences; ++s) {
    const int words = random.Integer(6, 14);
    for (int w = 0; w < words; ++w) {
      const std::string word = kWords[random.Next() % std::size(kWords)];
      text += (w == 0 ? "" : (random.Chance(0.1) ? ", " : " ")) + word;
    }
    text += ". ";
  }
  return text;
}

bool ReadMonoWav(const std::string& path, std::vector<float>& samples, std::uint32_t& rate) {
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") {
    return false;
  }
  std::size_t at = 12;
  std::uint32_t channels = 0;
  std::uint32_t bits = 0;
  while (at + 8 <= bytes.size()) {
    const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4);
    std::size_t size = ReadLittle(&bytes[at + 4], 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= bytes.size()) {
      channels = ReadLittle(&bytes[body + 2], 2);
      rate = ReadLittle(&bytes[body + 4], 4);
      bits = ReadLittle(&bytes[body + 14], 2);
    } else if (id == "data") {
      if (channels == 0 || bits != 16) {
        return false;
      }
      // espeak-ng writes a streaming header with an unknown data size.
      size = std::min(size, bytes.size() - body);
      const std::size_t frames = size / (2 * channels);
      samples.resize(frames);
      for (std::size_t i = 0; i < frames; ++i) {
        const auto value =
            static_cast<std::int16_t>(ReadLittle(&bytes[body + 2 * channels * i], 2));
        samples[i] = static_cast<float>(value) / 32768.0f;
      }
      return true;
    }
    at = body + size + (size & 1);
  }
  return false;
}

SpeechPool::SpeechPool(std::string cacheDirectory, std::uint32_t sampleRate)
    : cacheDirectory_(std::move(cacheDirectory)), sampleRate_(sampleRate) {
  std::filesystem::create_directories(cacheDirectory_);
}

const std::vector<std::string>& SpeechPool::ProgrammeVoices() {
  static const std::vector<std::string> voices = {"en",    "en-us", "en+m3", "en-us+f3",
                                                  "en+f2", "de",    "fr"};
  return voices;
}

const std::vector<std::string>& SpeechPool::AnnouncerVoices() {
  static const std::vector<std::string> voices = {"en-us+m5", "en+f4", "en-gb-x-rp+m2", "en-us+f5"};
  return voices;
}

const std::vector<float>& SpeechPool::Sentence(const std::string& voice, std::uint64_t index) {
  index %= kSentencesPerVoice;
  const auto key = std::make_pair(voice, index);
  if (const auto found = sentences_.find(key); found != sentences_.end()) {
    return found->second;
  }
  std::string safeVoice = voice;
  for (char& c : safeVoice) {
    if (c == '+') {
      c = '_';
    }
  }
  const std::string path = cacheDirectory_ + "/" + safeVoice + "-" + std::to_string(index) + ".wav";
  if (!std::filesystem::exists(path)) {
    // Several pools may share the cache: each speaks into a file of its own
    // and renames it into place. The voice and text are our own constants:
    // nothing from outside reaches this command line.
    const std::string part = path + "." + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    const std::string command = "espeak-ng -v " + voice + " -s 160 -w '" + part + "' '" +
                                SentenceText(index) + "' >/dev/null 2>&1";
    std::error_code ignored;
    if (std::system(command.c_str()) == 0) {
      std::filesystem::rename(part, path, ignored);
    }
    std::filesystem::remove(part, ignored);
  }
  std::vector<float> spoken;
  std::uint32_t rate = 0;
  std::vector<float>& out = sentences_[key];
  if (!ReadMonoWav(path, spoken, rate) || rate == 0 || spoken.empty()) {
    return out;
  }
  // Linear interpolation to the recording's rate is plenty for speech here.
  const double step = static_cast<double>(rate) / sampleRate_;
  const auto count = static_cast<std::size_t>((spoken.size() - 1) / step);
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double position = static_cast<double>(i) * step;
    const auto left = static_cast<std::size_t>(position);
    const double fraction = position - static_cast<double>(left);
    out[i] = static_cast<float>(spoken[left] * (1.0 - fraction) + spoken[left + 1] * fraction);
  }
  return out;
}

}  // namespace tessaly::corpus
