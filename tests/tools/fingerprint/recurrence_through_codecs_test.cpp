// SPDX-License-Identifier: MIT
// The same spot, aired in two recordings through different broadcast
// chains, is found again with its ends in place; two spots over the same
// music bed are not taken for one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/tools/media_files.h"
#include "tools/decode/audio_decoder.h"
#include "tools/fingerprint/fingerprint_builder.h"
#include "tools/fingerprint/indexed_words.h"
#include "tools/fingerprint/recurrence_finder.h"

namespace tessaly::fingerprint {
namespace {

constexpr std::uint32_t kMade = 48000;

// A small deterministic generator, so the fixtures are the same everywhere.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  double Next() {  // in [0, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 4294967296.0;
  }

 private:
  std::uint32_t state_;
};

// Speech-like sound: syllables of a voiced tone with a random pitch and
// brightness, and short pauses between words.
std::vector<double> Voice(std::uint32_t seed, double seconds) {
  Dice dice(seed);
  std::vector<double> out(static_cast<std::size_t>(seconds * kMade), 0.0);
  std::size_t at = 0;
  while (at < out.size()) {
    const auto length = static_cast<std::size_t>((0.12 + 0.2 * dice.Next()) * kMade);
    const double pitch = 100.0 + 150.0 * dice.Next();
    const double bright = 1.0 + 3.0 * dice.Next();
    for (std::size_t i = 0; i < length && at + i < out.size(); ++i) {
      const double t = static_cast<double>(i) / kMade;
      const double envelope = std::sin(std::numbers::pi * static_cast<double>(i) / length);
      double sample = 0.0;
      for (int h = 1; h <= 12; ++h) {
        sample += std::sin(2.0 * std::numbers::pi * pitch * h * t) / std::pow(h, 1.0 / bright);
      }
      out[at + i] += 0.08 * envelope * sample;
    }
    at += length;
    if (dice.Next() < 0.25) {
      at += static_cast<std::size_t>(0.1 * kMade);
    }
  }
  return out;
}

// A music bed: a slowly changing chord.
std::vector<double> Bed(double seconds) {
  std::vector<double> out(static_cast<std::size_t>(seconds * kMade), 0.0);
  const double chords[3][3] = {{220.0, 277.2, 329.6}, {246.9, 311.1, 370.0}, {196.0, 246.9, 293.7}};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kMade;
    const auto& chord = chords[static_cast<std::size_t>(t / 2.0) % 3];
    for (const double f : chord) {
      out[i] += 0.06 * std::sin(2.0 * std::numbers::pi * f * t);
    }
  }
  return out;
}

std::vector<double> Mixed(std::vector<double> a, const std::vector<double>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    a[i] += b[i];
  }
  return a;
}

std::vector<double> Joined(const std::vector<std::vector<double>>& parts) {
  std::vector<double> out;
  for (const auto& part : parts) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

void WriteStereo(const std::filesystem::path& path, const std::vector<double>& mono) {
  std::vector<std::int16_t> samples;
  for (const double s : mono) {
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32000.0));
    samples.push_back(v);
    samples.push_back(v);
  }
  test::WriteWav(path, kMade, 2, samples);
}

Fingerprint Decoded(const std::filesystem::path& path) {
  auto opened = cut::AudioDecoder::Open(path.string(), std::nullopt);
  EXPECT_TRUE(opened) << opened.error;
  if (!opened) {
    return {};
  }
  auto& decoder = **opened.value;
  auto builder = FingerprintBuilder::Create(decoder.Info().deliveredRate);
  EXPECT_TRUE(builder.has_value());
  std::vector<std::int16_t> buffer(2 * 4096);
  for (std::size_t frames; (frames = decoder.Read(buffer)) > 0;) {
    builder->Add(std::span<const std::int16_t>(buffer.data(), 2 * frames));
  }
  return builder->Finish();
}

// Every recurrence in `reference` of a stretch of `query`.
std::vector<Recurrence> Recurrences(const Fingerprint& query, const Fingerprint& reference) {
  std::unordered_map<std::uint32_t, std::vector<WordHit>> index;
  for (std::size_t i = 0; i < reference.words.size(); ++i) {
    if (Indexed(reference.words[i])) {
      index[reference.words[i]].push_back({1, static_cast<std::uint32_t>(i)});
    }
  }
  const WordLookup lookup = [&](std::uint32_t word, std::vector<WordHit>& into) {
    if (const auto found = index.find(word); found != index.end()) {
      into.insert(into.end(), found->second.begin(), found->second.end());
    }
  };
  const WordReader reader = [&](RecordingKey, std::size_t first, std::size_t count) {
    const std::size_t from = std::min(first, reference.words.size());
    const std::size_t to = std::min(reference.words.size(), first + count);
    return std::vector<std::uint32_t>(reference.words.begin() + static_cast<std::ptrdiff_t>(from),
                                      reference.words.begin() + static_cast<std::ptrdiff_t>(to));
  };
  return FindRecurrences(query, -1, lookup, reader, RecurrenceRules{});
}

struct Chain {
  const char* name;
  std::vector<std::string> ffmpeg;
  const char* suffix;
};

class RecurrenceThroughChains : public testing::TestWithParam<Chain> {};

TEST_P(RecurrenceThroughChains, TheSameSpotIsFoundWithItsEndsWithin40Milliseconds) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the chains are made with the ffmpeg program";
  }
  const Chain& chain = GetParam();
  const std::filesystem::path dir = testing::TempDir() + "/fingerprint_chains_" + chain.suffix;
  std::filesystem::create_directories(dir);
  const std::vector<double> spot = Mixed(Bed(12.0), Voice(7, 12.0));
  // The spot between different programme, 8 s in one recording and 6.007 s
  // in the other, so the two are framed differently.
  const std::vector<double> first = Joined({Voice(1, 8.0), spot, Voice(2, 8.0)});
  const std::vector<double> second = Joined({Voice(3, 6.007), spot, Voice(4, 9.0)});
  WriteStereo(dir / "first.wav", first);
  WriteStereo(dir / "second.wav", second);
  const std::filesystem::path aired = dir / (std::string("second.") + chain.suffix);
  ASSERT_TRUE(test::Transcode(dir / "second.wav", chain.ffmpeg, aired)) << chain.name;
  const Fingerprint reference = Decoded(dir / "first.wav");
  const Fingerprint query = Decoded(aired);

  const std::vector<Recurrence> found = Recurrences(query, reference);
  ASSERT_EQ(found.size(), 1u) << chain.name;
  EXPECT_NEAR(found[0].start, 6.007, 0.04) << chain.name;
  EXPECT_NEAR(found[0].end, 18.007, 0.04) << chain.name;
  EXPECT_NEAR(found[0].partnerStart, 8.0, 0.04) << chain.name;
  EXPECT_NEAR(found[0].partnerEnd, 20.0, 0.04) << chain.name;
}

INSTANTIATE_TEST_SUITE_P(
    BroadcastChains, RecurrenceThroughChains,
    testing::Values(Chain{"MP2 at 192 kb/s, 48 kHz", {"-c:a", "mp2", "-b:a", "192k"}, "mp2"},
                    Chain{"AC-3 at 192 kb/s, 8 dB quieter",
                          {"-af", "volume=-8dB", "-c:a", "ac3", "-b:a", "192k"},
                          "ac3"},
                    Chain{"AAC at 96 kb/s, 44.1 kHz, compressed",
                          {"-af",
                           "acompressor=threshold=0.05:ratio=6:attack=5:release=200,volume=6dB",
                           "-ar", "44100", "-c:a", "aac", "-b:a", "96k"},
                          "m4a"}),
    [](const testing::TestParamInfo<Chain>& info) { return std::string(info.param.suffix); });

TEST(RecurrenceOverOneBed, TwoSpotsOverTheSameMusicAreNotOne) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the chain is made with the ffmpeg program";
  }
  const std::filesystem::path dir = testing::TempDir() + "/fingerprint_one_bed";
  std::filesystem::create_directories(dir);
  const std::vector<double> bed = Bed(12.0);
  WriteStereo(dir / "first.wav",
              Joined({Voice(1, 8.0), Mixed(bed, Voice(7, 12.0)), Voice(2, 8.0)}));
  WriteStereo(dir / "second.wav",
              Joined({Voice(3, 8.0), Mixed(bed, Voice(8, 12.0)), Voice(4, 8.0)}));
  ASSERT_TRUE(
      test::Transcode(dir / "second.wav", {"-c:a", "ac3", "-b:a", "192k"}, dir / "second.ac3"));
  const std::vector<Recurrence> found =
      Recurrences(Decoded(dir / "second.ac3"), Decoded(dir / "first.wav"));
  EXPECT_TRUE(found.empty()) << found.size() << " recurrences, the first at "
                             << (found.empty() ? 0.0 : found[0].start);
}

}  // namespace
}  // namespace tessaly::fingerprint
