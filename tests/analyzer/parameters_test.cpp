// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>

#include "analyzer/CCutAnalyzer.h"
#include "analyzer/parameter_ids.h"
#include "tests/support/fake_platform.h"

namespace tessaly {
namespace {

CCutAnalyzer MakeAnalyzer() {
  return CCutAnalyzer(nullptr, test::FakePlatform::Make().first);
}

std::int32_t Get(const CCutAnalyzer& analyzer, std::int32_t id) {
  std::int32_t value = -12345;
  EXPECT_EQ(analyzer.GetParameter(id, &value), kStatusOk);
  return value;
}

TEST(ParametersTest, FreshAnalyzerReportsItsDefaults) {
  const auto analyzer = MakeAnalyzer();
  const std::pair<std::int32_t, std::int32_t> expected[] = {
      {ParameterNumber(ParameterId::kStateSmoothingSpan), 7},
      {ParameterNumber(ParameterId::kStoredOnly2), 5},
      {ParameterNumber(ParameterId::kBlockLength), 3},
      {ParameterNumber(ParameterId::kRatioCentre), 12},
      {ParameterNumber(ParameterId::kStoredOnly5), 1},
      {ParameterNumber(ParameterId::kStoredOnly6), 10},
      {ParameterNumber(ParameterId::kVariant), 0},
      {ParameterNumber(ParameterId::kFixedSeven), 7},
      {ParameterNumber(ParameterId::kAnalysisEnabled), 0},
      {ParameterNumber(ParameterId::kMode), 10},
      {ParameterNumber(ParameterId::kLengthClass), 15},
      {ParameterNumber(ParameterId::kLengthLimitOverride), 0},
      {0, 0},
      {-1, 0},
      {999, 0}};
  for (const auto& [id, value] : expected) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Get(analyzer, id), value);
  }
  ResultList programme{{1, 2, 1, 0, 0}};
  ResultList commercial{{3, 4, 1, 0, 0}};
  EXPECT_EQ(analyzer.GetResults(programme, commercial), -1);
  EXPECT_TRUE(programme.empty());
  EXPECT_TRUE(commercial.empty());
  EXPECT_EQ(analyzer.Profiles().size(), 9u);
}

TEST(ParametersTest, ClampsOnTheUnsignedValueAndRefusesWhatItMust) {
  struct Case {
    std::int32_t id;
    std::uint32_t value;
    std::int32_t readBack;
  };
  const Case cases[] = {
      {ParameterNumber(ParameterId::kStateSmoothingSpan), 3, 5},
      {ParameterNumber(ParameterId::kStateSmoothingSpan), 40, 15},
      {ParameterNumber(ParameterId::kStateSmoothingSpan), 9, 9},
      {ParameterNumber(ParameterId::kStateSmoothingSpan), static_cast<std::uint32_t>(-1), 15},
      {ParameterNumber(ParameterId::kStoredOnly2), 0, 5},
      {ParameterNumber(ParameterId::kStoredOnly2), 99, 15},
      {ParameterNumber(ParameterId::kStoredOnly2), 11, 11},
      {ParameterNumber(ParameterId::kRatioCentre), 0, 10},
      {ParameterNumber(ParameterId::kRatioCentre), 19, 18},
      {ParameterNumber(ParameterId::kRatioCentre), 14, 14},
      {ParameterNumber(ParameterId::kRatioCentre), static_cast<std::uint32_t>(-3), 18},
      {ParameterNumber(ParameterId::kStoredOnly6), 100, 12},
      {ParameterNumber(ParameterId::kStoredOnly6), 1, 7},
      {ParameterNumber(ParameterId::kStoredOnly5), 3, 1},
      {ParameterNumber(ParameterId::kStoredOnly5), 0, 0},
      {ParameterNumber(ParameterId::kStoredOnly5), 2, 2},
      {ParameterNumber(ParameterId::kStoredOnly5), static_cast<std::uint32_t>(-1), 1},
      {ParameterNumber(ParameterId::kFixedSeven), 3, 7},
      {ParameterNumber(ParameterId::kLengthClass), 14, 15},
      {ParameterNumber(ParameterId::kLengthClass), 16, 16},
      {ParameterNumber(ParameterId::kLengthLimitOverride), 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " value " << c.value);
    auto analyzer = MakeAnalyzer();
    EXPECT_EQ(analyzer.SetParameter(c.id, c.value), kStatusOk);
    EXPECT_EQ(Get(analyzer, c.id), c.readBack);
  }
}

TEST(ParametersTest, BlockLengthSelectsFramesShiftAndSeconds) {
  struct Case {
    std::uint32_t value;
    double frames, shift, seconds;
    std::int32_t readBack;
  };
  const Case cases[] = {{1, 40, 20, 0.8, 1},
                        {3, 10, 5, 0.2, 3},
                        {2, 20, 10, 0.4, 2},
                        {7, 20, 10, 0.4, 2},
                        {0, 20, 10, 0.4, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto analyzer = MakeAnalyzer();
    analyzer.SetParameter(ParameterNumber(ParameterId::kBlockLength), c.value);
    EXPECT_EQ(analyzer.Settings().blockFrames, c.frames);
    EXPECT_EQ(analyzer.Settings().blockShift, c.shift);
    EXPECT_EQ(analyzer.Settings().blockSeconds, c.seconds);
    EXPECT_EQ(Get(analyzer, ParameterNumber(ParameterId::kBlockLength)), c.readBack);
  }
}

TEST(ParametersTest, ModeSwitchAppliesItsPresetsAndReloadsTheProfiles) {
  auto analyzer = MakeAnalyzer();
  analyzer.SetParameter(ParameterNumber(ParameterId::kBlockLength), 1);
  analyzer.SetParameter(ParameterNumber(ParameterId::kMode), 11);
  EXPECT_EQ(Get(analyzer, ParameterNumber(ParameterId::kMode)), 11);
  EXPECT_EQ(analyzer.Settings().blockFrames, 2.0);
  EXPECT_EQ(analyzer.Settings().blockShift, 1.0);
  EXPECT_EQ(analyzer.Settings().blockSeconds, 0.02);
  EXPECT_EQ(analyzer.Settings().segmentLengthLimit, 115.0);  // 109 until a limit is copied
  EXPECT_EQ(analyzer.Profiles().size(), 5u);                 // no file: built-in rows
  EXPECT_EQ(analyzer.Profiles()[4].levelCeiling, 5.0);

  analyzer.SetParameter(ParameterNumber(ParameterId::kMode), 12);  // refused
  EXPECT_EQ(Get(analyzer, ParameterNumber(ParameterId::kMode)), 11);
  EXPECT_EQ(analyzer.Profiles().size(), 5u);

  analyzer.SetParameter(ParameterNumber(ParameterId::kMode), 10);
  EXPECT_EQ(analyzer.Settings().blockFrames, 10.0);
  EXPECT_EQ(analyzer.Settings().blockSeconds, 0.2);
  EXPECT_EQ(analyzer.Profiles().size(), 9u);
  EXPECT_EQ(analyzer.Profiles()[8].levelCeiling, 1600.0);
}

TEST(ParametersTest, OverrideLimitSurvivesTheModeSwitchButTheLimitGoesBack) {
  auto analyzer = MakeAnalyzer();
  analyzer.SetParameter(ParameterNumber(ParameterId::kLengthLimitOverride), 1);
  EXPECT_EQ(analyzer.Settings().segmentLengthLimit, 125.0);
  EXPECT_TRUE(analyzer.Settings().overrideLimitActive);
  analyzer.SetParameter(ParameterNumber(ParameterId::kMode), 11);
  EXPECT_EQ(analyzer.Settings().segmentLengthLimit, 115.0);
  EXPECT_TRUE(analyzer.Settings().overrideLimitActive);
  analyzer.SetParameter(ParameterNumber(ParameterId::kLengthClass), 16);
  EXPECT_EQ(analyzer.Settings().segmentLengthLimit, 65.0);
  analyzer.SetParameter(ParameterNumber(ParameterId::kLengthLimitOverride), 1);
  analyzer.SetParameter(ParameterNumber(ParameterId::kLengthLimitOverride), 0);
  EXPECT_EQ(analyzer.Settings().segmentLengthLimit, 65.0);
  EXPECT_FALSE(analyzer.Settings().overrideLimitActive);
  analyzer.SetParameter(ParameterNumber(ParameterId::kLengthLimitOverride), 2);  // refused
  EXPECT_FALSE(analyzer.Settings().overrideLimitActive);
}

TEST(ParametersTest, VariantPresetsDependOnTheMode) {
  struct Case {
    std::int32_t mode;
    std::uint32_t variant;
    bool rhythmRules, longPieceRule;
    std::int32_t scoreWeight;
    double blockFrames;
  };
  // Each case starts from block length 40 and weight A = 9, B = 2, so a
  // preset that applies shows in the block length.
  const Case cases[] = {
      {10, 2, false, false, 9, 10}, {10, 1, true, false, 2, 10}, {10, 4, true, false, 5, 10},
      {10, 3, false, false, 9, 40}, {11, 2, false, false, 9, 2}, {11, 1, true, true, 9, 2},
      {11, 4, false, false, 9, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " variant " << c.variant);
    auto analyzer = MakeAnalyzer();
    analyzer.SetParameter(ParameterNumber(ParameterId::kMode), static_cast<std::uint32_t>(c.mode));
    analyzer.SetParameter(ParameterNumber(ParameterId::kBlockLength), 1);
    analyzer.SetParameter(ParameterNumber(ParameterId::kVariant), c.variant);
    EXPECT_EQ(Get(analyzer, ParameterNumber(ParameterId::kVariant)),
              static_cast<std::int32_t>(c.variant));
    EXPECT_EQ(analyzer.Settings().rhythmRules, c.rhythmRules);
    EXPECT_EQ(analyzer.Settings().longPieceRule, c.longPieceRule);
    EXPECT_EQ(analyzer.Settings().scoreWeight, c.scoreWeight);
    EXPECT_EQ(analyzer.Settings().blockFrames, c.blockFrames);
  }
}

TEST(ParametersTest, GetParameterIgnoresANullOutPointer) {
  const auto analyzer = MakeAnalyzer();
  EXPECT_EQ(analyzer.GetParameter(ParameterNumber(ParameterId::kMode), nullptr), kStatusOk);
}

}  // namespace
}  // namespace tessaly
