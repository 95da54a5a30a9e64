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

// A talk programme's pauses every 3 s over a bed of `bedDb`, from 81.5 to
// 198.5 s and from 248 to 365 s, and between them three gaps of `breakDb`
// 15 and 30 s apart: two spots' rhythm.
std::vector<SilenceGap> TalkWithTwoSpots(float bedDb, float breakDb) {
  std::vector<SilenceGap> gaps;
  const auto add = [&](double centre, float db) {
    gaps.push_back({centre - 0.2, centre + 0.2, db, db});
  };
  for (double t = 81.5; t < 199; t += 3) {
    add(t, bedDb);
  }
  for (const double t : {200.0, 230.1, 245.2}) {
    add(t, breakDb);
  }
  for (double t = 248; t < 366; t += 3) {
    add(t, bedDb);
  }
  return gaps;
}

TEST(BreakVerifier, SilenceOfTheSameKindPerMinuteOfTheProgrammeAround) {
  const SpotRhythm rhythm;
  const SpotChain chain{200, 245.2, 2, 40, 42, -50};
  // 40 pauses in each 120 s window: 20 a minute.
  EXPECT_NEAR(SameSilencePerMinute(chain, {chain}, TalkWithTwoSpots(-50, -50), 600, 120, rhythm),
              20.0, 0.1);
  // Pauses of another kind of silence do not count.
  EXPECT_EQ(SameSilencePerMinute(chain, {chain}, TalkWithTwoSpots(-60, -50), 600, 120, rhythm),
            0.0);
  // What other runs cover is no programme: here all of it.
  const SpotChain before{78, 200, 4, 0, 40, -50};
  const SpotChain after{245.2, 370, 4, 42, 80, -50};
  EXPECT_EQ(SameSilencePerMinute(chain, {before, chain, after}, TalkWithTwoSpots(-50, -50), 600,
                                 120, rhythm),
            0.0);
}

TEST(BreakVerifier, ARhythmOfTheProgrammesOwnPausesConfirmsNoBreak) {
  const std::vector<TimeSpan> filter{{195, 250}};
  // The three gaps are the same silence as the programme's pauses.
  const VerifiedSegments pauses =
      VerifyBreaks(filter, TalkWithTwoSpots(-50, -50), 600.0, VerificationRules{});
  EXPECT_TRUE(pauses.commercial.empty());
  ASSERT_EQ(pauses.changes.size(), 1u);
  EXPECT_EQ(pauses.changes[0].kind, ChangeKind::kDropped);
  EXPECT_EQ(pauses.changes[0].reasons, std::vector<std::string>{kReasonProgrammePauses});
  // The playout's digital silence between spots, in the same programme.
  const VerifiedSegments spots =
      VerifyBreaks(filter, TalkWithTwoSpots(-50, -200), 600.0, VerificationRules{});
  EXPECT_EQ(spots.commercial, (std::vector<TimeSpan>{{200, 245.2}}));
  // With the rule off the programme's pauses confirm the segment.
  VerificationRules off;
  off.rejectProgrammePauses = false;
  EXPECT_EQ(VerifyBreaks(filter, TalkWithTwoSpots(-50, -50), 600.0, off).commercial,
            (std::vector<TimeSpan>{{200, 245.2}}));
}

TEST(BreakVerifier, ARunCutByAnEdgeCountsTheCutSpotWhenAdded) {
  // Three spots from 12 s and three to 980.55 s, in a recording of 1000 s
  // that the filter found nothing in: with the spot cut by the edge each is
  // a run of four, added and carried to its edge.
  const auto gaps = GapsAt({12, 42.1, 57.2, 77.3, 885.2, 905.55, 935.7, 980.55});
  const VerifiedSegments v = VerifyBreaks({}, gaps, 1000.0, VerificationRules{});
  EXPECT_EQ(v.commercial, (std::vector<TimeSpan>{{0, 77.3}, {885.2, 1000}}));
  ASSERT_EQ(v.changes.size(), 2u);
  EXPECT_EQ(v.changes[1].kind, ChangeKind::kAdded);
  EXPECT_EQ(v.changes[1].reasons, (std::vector<std::string>{kReasonMissedBreak, kReasonRunsToEnd}));
  // Without the edge rule they are three spots each: too few to add.
  VerificationRules noEdges;
  noEdges.extendToEdges = false;
  EXPECT_TRUE(VerifyBreaks({}, gaps, 1000.0, noEdges).commercial.empty());
  // A programme pause between the run and the end: the run is not cut by it.
  auto paused = gaps;
  paused.push_back({989.8, 990.2, -50, -50});
  EXPECT_EQ(VerifyBreaks({}, paused, 1000.0, VerificationRules{}).commercial,
            (std::vector<TimeSpan>{{0, 77.3}}));
}

}  // namespace
}  // namespace tessaly::verification
