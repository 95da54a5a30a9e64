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

TEST(ResultTimeAdjustmentTest, FinishAppliesBothOffsetsWithTheRegistryCeiling) {
  CCutAnalyzer plain(nullptr, test::FakePlatform::Make().first);
  const AnalysisResults computed = Analyse(plain);
  ASSERT_FALSE(computed.commercial.empty());
  ASSERT_FALSE(computed.programme.empty());

  auto [platform, state] = test::FakePlatform::Make();
  state->dwords[kHostOffset] = 7000;
  CCutAnalyzer shifted(nullptr, platform);
  shifted.SetStartOffset(2.5);
  const AnalysisResults adjusted = Analyse(shifted);
  EXPECT_EQ(shifted.RegistryStartOffsetMs(), 5000u);

  ASSERT_EQ(adjusted.programme.size(), computed.programme.size());
  ASSERT_EQ(adjusted.commercial.size(), computed.commercial.size());
  for (std::size_t i = 0; i < computed.programme.size(); ++i) {
    EXPECT_EQ(adjusted.programme[i].start, computed.programme[i].start + 2.5);
    EXPECT_EQ(adjusted.programme[i].end, computed.programme[i].end + 2.5 + 5.0);
    EXPECT_EQ(adjusted.programme[i].length, computed.programme[i].length);
  }
  for (std::size_t i = 0; i < computed.commercial.size(); ++i) {
    EXPECT_EQ(adjusted.commercial[i].start, computed.commercial[i].start + 2.5 + 5.0);
    EXPECT_EQ(adjusted.commercial[i].end, computed.commercial[i].end + 2.5);
    EXPECT_EQ(adjusted.commercial[i].length, computed.commercial[i].length);
  }
}

TEST(ResultTimeAdjustmentTest, AnUnreadableValueKeepsTheLastOneRead) {
  auto [platform, state] = test::FakePlatform::Make();
  state->dwords[kHostOffset] = 300;
  CCutAnalyzer analyzer(nullptr, platform);
  analyzer.Finish10();  // nothing analysed: empty lists, yet the offset is read
  analyzer.Reset();
  EXPECT_EQ(analyzer.RegistryStartOffsetMs(), 300u);

  state->dwords.clear();
  const AnalysisResults results = Analyse(analyzer);
  EXPECT_EQ(analyzer.RegistryStartOffsetMs(), 300u);
  ASSERT_FALSE(results.commercial.empty());

  state->hostBaseName.reset();  // not even the host program's name is known
  analyzer.Finish10();
  EXPECT_EQ(analyzer.RegistryStartOffsetMs(), 300u);
}

}  // namespace
}  // namespace tessaly
