// SPDX-License-Identifier: MIT
#include "analysis/mode10_frame_measures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "analysis/analysis_window.h"
#include "tests/support/pcm_synthesis.h"

namespace tessaly {
namespace {

// The measures of one frame given as its left and right samples.
Mode10FrameMeasures Measure(const std::vector<std::int16_t>& left,
                            const std::vector<std::int16_t>& right, const AnalysisWindow& window) {
  // The vector holds interleaved samples, so size() / 2 is its count of stereo frames. Reading
  // every second one of them gives back left and right.
  const std::vector<std::int16_t> input =
      test::InputReadAs(left.data(), right.data(), static_cast<std::int64_t>(left.size()));
  return MeasureMode10Frame(DecimatedStereo(reinterpret_cast<const unsigned char*>(input.data()),
                                            static_cast<std::int64_t>(input.size() / 2)),
                            window);
}

// The measures written out term by term from their definition.
Mode10FrameMeasures Reference(const std::vector<std::int16_t>& left,
                              const std::vector<std::int16_t>& right,
                              const AnalysisWindow& window) {
  const std::int32_t n = window.Length();
  std::vector<std::int16_t> l(static_cast<std::size_t>(n)), r(l.size()), d(l.size()),
      diff(l.size());
  // The cast wraps the difference to 16 bits: 32767 - (-32768) = 65535 becomes -1. A saturating
  // difference would give 32767 and another levelDiff.
  for (std::size_t i = 0; i < l.size(); ++i)
    diff[i] = static_cast<std::int16_t>(left[i] - right[i]);
  ApplyFixedWindow(left.data(), window.Fixed().data(), l.data(), n);
  ApplyFixedWindow(right.data(), window.Fixed().data(), r.data(), n);
  // The raw difference is windowed on its own. Subtracting the windowed channels could give other
  // values, because the fixed-point window rounds each sample.
  ApplyFixedWindow(diff.data(), window.Fixed().data(), d.data(), n);
  // One product of two 16-bit samples can reach 2^30, so the sum of two can already overflow 32
  // bits.
  std::int64_t product = 0, magnitudes = 0;
  double sumLeft = 0.0, sumRight = 0.0, sumDiff = 0.0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    product += std::int32_t{l[i]} * r[i];
    magnitudes += std::abs(std::int32_t{l[i]}) * std::abs(std::int32_t{r[i]});
    // Double additions round, so the terms are added singly in index order; another order can
    // change the last bits, and the test compares exactly.
    sumLeft += std::abs(std::int32_t{l[i]}) * window.Weights()[i];
    sumRight += std::abs(std::int32_t{r[i]}) * window.Weights()[i];
    sumDiff += std::abs(std::int32_t{d[i]}) * window.Weights()[i];
  }
  // Multiplying by 1.0 / n can differ in the last bit from dividing by n, so the form of this step
  // is part of the expected value.
  const double inverse = 1.0 / n;
  return {magnitudes == 0 ? 0.0 : static_cast<double>(product) / static_cast<double>(magnitudes),
          sumLeft * inverse, sumRight * inverse, sumDiff * inverse};
}

TEST(Mode10FrameMeasuresTest, MatchTheDefinitionBitForBit) {
  std::mt19937 random(5);
  // In groups of eight 16-bit samples, 480 divides evenly, 441 leaves one over and 7 does not fill
  // a single group.
  for (const std::int32_t n : {441, 480, 7}) {
    AnalysisWindow window;
    window.Build(n);
    struct Signal {
      const char* what;
      int low, high;      // sample range
      bool extremesOnly;  // every sample pushed to -32768 or 32767, keeping its sign
    };
    for (const Signal& signal :
         {Signal{"full range", -32768, 32767, false}, Signal{"extremes", -32768, 32767, true},
          Signal{"quiet", -30, 30, false}}) {
      SCOPED_TRACE(testing::Message() << "n = " << n << ", " << signal.what);
      std::uniform_int_distribution<int> sample(signal.low, signal.high);
      std::vector<std::int16_t> left(static_cast<std::size_t>(n)), right(left.size());
      for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<std::int16_t>(sample(random));
        right[i] = static_cast<std::int16_t>(sample(random));
        if (signal.extremesOnly) {
          // Zero counts as non-negative and becomes 32767. Opposite extremes make the channel
          // difference wrap to 1 or -1.
          left[i] = left[i] < 0 ? -32768 : 32767;
          right[i] = right[i] < 0 ? -32768 : 32767;
        }
      }
      const Mode10FrameMeasures expected = Reference(left, right, window);
      const Mode10FrameMeasures actual = Measure(left, right, window);
      EXPECT_EQ(actual.correlation, expected.correlation);
      EXPECT_EQ(actual.levelLeft, expected.levelLeft);
      EXPECT_EQ(actual.levelRight, expected.levelRight);
      EXPECT_EQ(actual.levelDiff, expected.levelDiff);
    }
  }
}

TEST(Mode10FrameMeasuresTest, ASilentChannelHasNoCorrelation) {
  AnalysisWindow window;
  window.Build(480);
  const std::vector<std::int16_t> loud(480, 20000), silent(480, 0);
  const Mode10FrameMeasures m = Measure(loud, silent, window);
  EXPECT_EQ(m.correlation, 0.0);
  EXPECT_EQ(m.levelRight, 0.0);
  // With a zero right channel the difference equals the left channel sample by sample, so both
  // levels sum the same terms.
  EXPECT_EQ(m.levelDiff, m.levelLeft);
}

}  // namespace
}  // namespace tessaly
