// SPDX-License-Identifier: MIT
// The two start offsets applied by a finish pass to what it found.
#include <gtest/gtest.h>

#include "analyzer/CCutAnalyzer.h"
#include "analyzer/start_offsets.h"
#include "tests/support/fake_platform.h"
#include "tests/support/pcm_synthesis.h"

namespace tessaly {
namespace {

const std::pair<std::string, std::string> kHostOffset{
    std::string(kStartOffsetKeyPrefix) + "recorder", std::string(kStartOffsetValueName)};

// Programme, five spots between short silences, programme: a break the
// default mode finds.
const test::PcmBuilder& RecordingWithABreak() {
  static const test::PcmBuilder pcm = [] {
    test::PcmBuilder builder(48000, 7);
    builder.Noise(120.0, 12000, test::Channels::kStereo);
    for (int spot = 0; spot < 5; ++spot) {
      builder.Silence(0.4).Noise(20.0, 9000 + 500 * spot, test::Channels::kStereo);
    }
    builder.Silence(0.4).Noise(120.0, 12000, test::Channels::kStereo);
    return builder;
  }();
  return pcm;
}

// Analyses the recording and reads the results after the Reset that ends
// the stream (a Reset keeps them).
AnalysisResults Analyse(CCutAnalyzer& analyzer) {
  EXPECT_EQ(analyzer.Init(48000, 2, 16), 0);
  const auto& pcm = RecordingWithABreak();
  analyzer.ProcessBuffer10(pcm.Samples().data(), pcm.ByteCount());
  analyzer.Finish10();
  analyzer.Reset();
  AnalysisResults results;
  results.chosenProfile = analyzer.GetResults(results.programme, results.commercial);
  return results;
}

AnalysisResults AnalyseWithoutOffsets() {
  CCutAnalyzer plain(nullptr, test::FakePlatform::Make().first);
  AnalysisResults computed = Analyse(plain);
  EXPECT_FALSE(computed.commercial.empty());
  EXPECT_FALSE(computed.programme.empty());
  return computed;
}

// `adjusted` is `computed` with the start offset added to every time and the
// registry offset (in milliseconds) to the programme ends and commercial
// starts, in that order.
void ExpectShifted(const AnalysisResults& adjusted, const AnalysisResults& computed,
                   double startOffsetSeconds, std::uint32_t registryOffsetMs) {
  const double registrySeconds = registryOffsetMs / 1000.0;
  ASSERT_EQ(adjusted.programme.size(), computed.programme.size());
  ASSERT_EQ(adjusted.commercial.size(), computed.commercial.size());
  EXPECT_EQ(adjusted.chosenProfile, computed.chosenProfile);
  for (std::size_t i = 0; i < computed.programme.size(); ++i) {
    const ResultRecord& record = computed.programme[i];
    EXPECT_EQ(adjusted.programme[i].start, record.start + startOffsetSeconds);
    EXPECT_EQ(adjusted.programme[i].end, record.end + startOffsetSeconds + registrySeconds);
    EXPECT_EQ(adjusted.programme[i].length, record.length);
  }
  for (std::size_t i = 0; i < computed.commercial.size(); ++i) {
    const ResultRecord& record = computed.commercial[i];
    EXPECT_EQ(adjusted.commercial[i].start, record.start + startOffsetSeconds + registrySeconds);
    EXPECT_EQ(adjusted.commercial[i].end, record.end + startOffsetSeconds);
    EXPECT_EQ(adjusted.commercial[i].length, record.length);
  }
}

TEST(ResultTimeAdjustmentTest, FinishAppliesBothOffsetsWithTheRegistryCeiling) {
  const AnalysisResults computed = AnalyseWithoutOffsets();

  auto [platform, state] = test::FakePlatform::Make();
  state->dwords[kHostOffset] = 7000;
  CCutAnalyzer shifted(nullptr, platform);
  shifted.SetStartOffset(2.5);
  // The start offset is the host's setting, not the stream's: Resets keep it.
  EXPECT_EQ(shifted.Reset(), 0);
  EXPECT_EQ(shifted.Reset(), 0);
  ExpectShifted(Analyse(shifted), computed, 2.5, 5000);  // 7000 ms is over the ceiling
}

TEST(ResultTimeAdjustmentTest, AnUnreadableValueKeepsTheLastOneRead) {
  const AnalysisResults computed = AnalyseWithoutOffsets();

  auto [platform, state] = test::FakePlatform::Make();
  state->dwords[kHostOffset] = 300;
  CCutAnalyzer analyzer(nullptr, platform);
  analyzer.Finish10();  // nothing analysed: empty lists, yet the offset is read
  analyzer.Reset();

  // The value is gone, and then even the host program's name: each finish
  // pass keeps the 300 ms read by the first.
  state->dwords.clear();
  ExpectShifted(Analyse(analyzer), computed, 0.0, 300);
  state->hostBaseName.reset();
  ExpectShifted(Analyse(analyzer), computed, 0.0, 300);
}

}  // namespace
}  // namespace tessaly
