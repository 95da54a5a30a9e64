// SPDX-License-Identifier: MIT
#include "tools/fingerprint/parallel_fingerprinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tools/fingerprint/fingerprint_builder.h"

namespace tessaly::fingerprint {
namespace {

// Stereo at 48 kHz that changes all the time: chords stepping every 0.3 s,
// a pause now and then (the words of silence), and the two channels apart.
std::vector<std::int16_t> ChangingSound(double seconds) {
  constexpr double kRate = 48000.0;
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  std::vector<std::int16_t> stereo(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const auto step = static_cast<int>(t / 0.3);
    const bool pause = step % 11 == 10;
    const double a = 330.0 + 37.0 * (step % 7), b = 520.0 + 53.0 * (step % 5);
    const double left =
        std::sin(2 * std::numbers::pi * a * t) + 0.5 * std::sin(2 * std::numbers::pi * b * t);
    const double right =
        std::sin(2 * std::numbers::pi * b * t) + 0.3 * std::sin(2 * std::numbers::pi * 1.5 * a * t);
    stereo[2 * i] = pause ? 0 : static_cast<std::int16_t>(6000.0 * left);
    stereo[2 * i + 1] = pause ? 0 : static_cast<std::int16_t>(6000.0 * right);
  }
  return stereo;
}

// Whatever the buffers and however the blocks fall, the words made side by
// side are the words made in one go: the archive's matches must not depend
// on how many threads made them.
TEST(ParallelFingerprinter, MakesTheWordsOneBuilderMakes) {
  for (const double seconds : {0.05, 4.0, 4.112, 13.7}) {
    const std::vector<std::int16_t> sound = ChangingSound(seconds);
    auto builder = FingerprintBuilder::Create(48000);
    ASSERT_TRUE(builder);
    builder->Add(sound);
    const Fingerprint expected = builder->Finish();
    for (const std::size_t buffer : {std::size_t{2 * 1152}, std::size_t{2 * 977}}) {
      auto thread = ParallelFingerprinter::Create(48000);
      ASSERT_TRUE(thread);
      for (std::size_t at = 0; at < sound.size(); at += buffer) {
        thread->Add(std::span(sound).subspan(at, std::min(buffer, sound.size() - at)));
      }
      const Fingerprint made = thread->Finish();
      EXPECT_EQ(made.words, expected.words) << seconds << " s in buffers of " << buffer;
      EXPECT_EQ(made.weakBits, expected.weakBits) << seconds << " s in buffers of " << buffer;
    }
    if (seconds > 1.0) {
      EXPECT_GT(expected.words.size(), 200u);  // the case holds words to compare
    }
  }
}

}  // namespace
}  // namespace tessaly::fingerprint
