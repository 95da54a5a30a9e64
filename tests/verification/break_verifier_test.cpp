#include "verification/break_verifier.h"

#include <gtest/gtest.h>

namespace tessaly::verification {
namespace {

std::vector<SilenceGap> GapsAt(std::initializer_list<double> centres) {
  std::vector<SilenceGap> gaps;
  for (const double c : centres) {
    gaps.push_back({c - 0.2, c + 0.2});
  }
  return gaps;
}

// A break of three spots from 200 to 265, and programme pauses elsewhere.
const std::vector<SilenceGap> kGaps = GapsAt({50, 133, 200, 230, 245, 265, 400});

TEST(BreakVerifier, MovesASupportedSegmentOntoTheGapsAndDropsTheRest) {
  const VerifiedSegments v =
      VerifyBreaks({{50, 133}, {190.3, 270.1}}, kGaps, 600.0, VerificationRules{});
  ASSERT_EQ(v.commercial.size(), 1u);
  EXPECT_EQ(v.commercial[0], (TimeSpan{200, 265}));
  ASSERT_EQ(v.changes.size(), 2u);
  EXPECT_EQ(v.changes[0].kind, ChangeKind::kDropped);
  EXPECT_EQ(v.changes[0].before, (TimeSpan{50, 133}));
  EXPECT_EQ(v.changes[0].reasons, std::vector<std::string>{kReasonNoSpotRhythm});
  EXPECT_EQ(v.changes[1].kind, ChangeKind::kMoved);
  EXPECT_EQ(v.changes[1].before, (TimeSpan{190.3, 270.1}));
  EXPECT_EQ(v.changes[1].reasons, std::vector<std::string>{kReasonSnappedToGaps});
  EXPECT_EQ(v.programme, (std::vector<TimeSpan>{{0, 200}, {265, 600}}));
}

TEST(BreakVerifier, AnAlreadyExactSegmentIsNotAChange) {
  const VerifiedSegments v = VerifyBreaks({{200, 265}}, kGaps, 600.0, VerificationRules{});
  EXPECT_EQ(v.commercial, (std::vector<TimeSpan>{{200, 265}}));
  EXPECT_TRUE(v.changes.empty());
}

TEST(BreakVerifier, AddsAMissedBreakOnlyOnALongRhythm) {
  const VerificationRules rules;  // four spots to add a break alone
  const VerifiedSegments three = VerifyBreaks({}, kGaps, 600.0, rules);
  EXPECT_TRUE(three.commercial.empty());
  const auto longer = GapsAt({50, 200, 230, 245, 265, 295, 400});
  const VerifiedSegments four = VerifyBreaks({}, longer, 600.0, rules);
  ASSERT_EQ(four.commercial, (std::vector<TimeSpan>{{200, 295}}));
  ASSERT_EQ(four.changes.size(), 1u);
  EXPECT_EQ(four.changes[0].kind, ChangeKind::kAdded);
  EXPECT_EQ(four.changes[0].reasons, std::vector<std::string>{kReasonMissedBreak});
}

TEST(BreakVerifier, BreaksAgainstTheEdgesRunToThem) {
  // The recording starts 12 s into a spot and ends 20 s into one.
  const auto gaps = GapsAt({12, 42, 57, 300, 330, 345, 375});
  const VerifiedSegments v = VerifyBreaks({{12, 57}, {300, 400}}, gaps, 400.0, VerificationRules{});
  EXPECT_EQ(v.commercial, (std::vector<TimeSpan>{{0, 57}, {300, 400}}));
  ASSERT_EQ(v.changes.size(), 2u);
  EXPECT_EQ(v.changes[0].reasons, std::vector<std::string>{kReasonRunsFromStart});
  EXPECT_EQ(v.changes[1].reasons,
            (std::vector<std::string>{kReasonRunsToEnd, kReasonSnappedToGaps}));
  // A gap between the edge and the break: the stretch may be programme.
  const auto withPause = GapsAt({3, 40, 70, 85});
  EXPECT_EQ(VerifyBreaks({{40, 85}}, withPause, 400.0, VerificationRules{}).commercial,
            (std::vector<TimeSpan>{{40, 85}}));
  // Only a confirmed break is carried to an edge.
  VerificationRules keepAll;
  keepAll.dropWithoutRhythm = false;
  EXPECT_EQ(VerifyBreaks({{12, 57}}, {}, 400.0, keepAll).commercial,
            (std::vector<TimeSpan>{{12, 57}}));
}

TEST(BreakVerifier, RulesSwitchedOffLeaveTheFilterSegments) {
  VerificationRules rules;
  rules.dropWithoutRhythm = false;
  rules.snapToGaps = false;
  const VerifiedSegments v = VerifyBreaks({{50, 133}, {190.3, 270.1}}, kGaps, 600.0, rules);
  EXPECT_EQ(v.commercial, (std::vector<TimeSpan>{{50, 133}, {190.3, 270.1}}));
  EXPECT_TRUE(v.changes.empty());
}

TEST(BreakVerifier, TwoFilterSegmentsOnOneBreakBecomeOne) {
  const VerifiedSegments v =
      VerifyBreaks({{199.9, 231}, {231, 265.2}}, kGaps, 600.0, VerificationRules{});
  EXPECT_EQ(v.commercial, (std::vector<TimeSpan>{{200, 265}}));
  ASSERT_EQ(v.changes.size(), 1u);
  EXPECT_EQ(v.changes[0].kind, ChangeKind::kMoved);
}

}  // namespace
}  // namespace tessaly::verification
