// SPDX-License-Identifier: MIT
#include "tools/verification/repetition_evidence.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/verification/break_decision.h"

namespace tessaly::verification {
namespace {

constexpr Side R = Side::kRecurring;
constexpr Side P = Side::kProgramme;
constexpr Side U = Side::kUnknown;

struct PlacementCase {
  const char* what;
  double length;
  std::vector<AiringSides> airings;
  Placement expected;
};

class PlacementCases : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementCases, TellsSpotsFromTheProgrammesOwnMaterial) {
  const PlacementCase& c = GetParam();
  RecurringStretch stretch{{100.0, 100.0 + c.length}, c.airings, {}};
  EXPECT_EQ(PlacementOf(stretch, RepetitionRules{}), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Airings, PlacementCases,
    testing::Values(
        PlacementCase{
            "a spot that moves about its breaks", 30, {{P, R}, {R, R}, {R, P}}, Placement::kSpot},
        PlacementCase{"titles: the episode always follows",
                      26,
                      {{R, P}, {U, P}, {R, P}},
                      Placement::kProgramme},
        PlacementCase{"credits: the episode always precedes",
                      18,
                      {{P, R}, {P, U}, {P, R}},
                      Placement::kProgramme},
        PlacementCase{
            "a bumper inside the news", 8, {{P, P}, {P, P}, {P, P}}, Placement::kProgramme},
        PlacementCase{"a jingle too short for a spot, still the programme's",
                      4,
                      {{P, R}, {P, U}, {P, R}},
                      Placement::kProgramme},
        PlacementCase{"titles, one airing's episode holding a recurring bed",
                      26,
                      {{R, P}, {R, U}, {U, P}, {R, P}},
                      Placement::kProgramme},
        PlacementCase{"a spot twice last in its break, once among others",
                      30,
                      {{R, P}, {R, U}, {U, P}, {R, R}},
                      Placement::kSpot},
        PlacementCase{"a jingle that opens the news and closes it",
                      4,
                      {{R, P}, {P, R}, {R, P}, {P, U}},
                      Placement::kProgramme},
        PlacementCase{"a break's own sting, once between two spots",
                      4,
                      {{R, P}, {P, R}, {R, R}, {P, U}},
                      Placement::kNone},
        PlacementCase{"twice the first of its break is not yet a title",
                      30,
                      {{P, R}, {P, R}},
                      Placement::kSpot},
        PlacementCase{
            "a sting shorter than any spot, placed nowhere", 4, {{R, R}, {U, R}}, Placement::kNone},
        PlacementCase{"alone between one-off material", 20, {{U, U}, {U, U}}, Placement::kNone},
        PlacementCase{"a programme aired again", 600, {{R, R}, {R, R}}, Placement::kProgramme}),
    [](const testing::TestParamInfo<PlacementCase>& info) {
      return "Case" + std::to_string(info.index);
    });

TEST(AiringSides, NeighboursWithinTheGapRecurAndLongOneOffMaterialIsProgramme) {
  const RepetitionRules rules;
  const std::vector<TimeSpan> recurring = {{400, 430}, {430.4, 445}, {445.3, 475}};
  const AiringSides middle = SidesOf({430.4, 445}, recurring, 3600, rules);
  EXPECT_EQ(middle.before, Side::kRecurring);
  EXPECT_EQ(middle.after, Side::kRecurring);
  const AiringSides first = SidesOf({400, 430}, recurring, 3600, rules);
  EXPECT_EQ(first.before, Side::kProgramme);
  // Too near the recording's start to know.
  EXPECT_EQ(SidesOf({60, 90}, {{60, 90}}, 3600, rules).before, Side::kUnknown);
  // A short stretch of one-off material (a spot of its own) is neither.
  EXPECT_EQ(SidesOf({500, 520}, {{400, 470}, {500, 520}}, 3600, rules).before, Side::kUnknown);
}

TEST(RepetitionScores, SpotsVoteForTitlesAgainstAndTheRestWaitsForAKnownChannel) {
  RepetitionRules rules;
  rules.knownChannel = 2;
  const std::vector<RecurringStretch> stretches = {
      {{10, 40}, {{P, R}, {R, R}, {R, P}}, {}},
      {{40.3, 60}, {{R, P}, {R, R}, {R, R}}, {}},
      {{100, 126}, {{R, P}, {R, P}, {U, P}}, {}},
  };
  const std::vector<double> early = RepetitionScores(stretches, 200, 1, rules);
  EXPECT_DOUBLE_EQ(early[20], rules.spotPerSecond);
  EXPECT_DOUBLE_EQ(early[110], -rules.programmePerSecond);
  EXPECT_DOUBLE_EQ(early[150], 0.0);  // one other recording: not yet known
  const std::vector<double> known = RepetitionScores(stretches, 200, 2, rules);
  EXPECT_DOUBLE_EQ(known[150], -rules.unrepeatedPerSecond);
  EXPECT_DOUBLE_EQ(known[20], rules.spotPerSecond);
}

// Talk with clear edges at a run of 20 s items that nothing else marks as
// spots: alone they are not a break, airing again they are, and titles that
// air again are kept out of the break beside them.
TEST(RepetitionInTheDecision, ARunOfRecurringItemsIsABreakAndTitlesStayProgramme) {
  std::vector<ItemEdge> edges;
  for (const double t : {600.0, 620.0, 640.0, 660.0, 686.0}) {
    ItemEdge edge;
    edge.time = t;
    edge.gapSeconds = 0.2;
    edge.depthDb = 40.0;
    edge.floorBelowDb = 50.0;
    edge.change = {1.0, 1.0, 1.0, 2.0};
    edges.push_back(edge);
  }
  DecisionInputs inputs{edges, {}, std::vector<double>(1200, -0.05), 1200, {}};
  const DecisionWeights weights;
  EXPECT_TRUE(DecideBreaks(inputs, weights, CueSet{}).empty());

  const RepetitionRules rules;
  const std::vector<RecurringStretch> stretches = {
      {{600, 620}, {{P, R}, {R, R}, {R, R}}, {}},
      {{620, 640}, {{R, R}, {R, P}, {R, R}}, {}},
      {{640, 660}, {{R, P}, {R, R}, {P, R}}, {}},
      {{660, 686}, {{R, P}, {R, P}, {R, P}}, {}},  // the series' titles
  };
  inputs.repetitionScores = RepetitionScores(stretches, 1200, 3, rules);
  const std::vector<DecidedBreak> breaks = DecideBreaks(inputs, weights, CueSet{});
  ASSERT_EQ(breaks.size(), 1u);
  EXPECT_EQ(breaks[0].span, (TimeSpan{600, 660}));
  EXPECT_GT(breaks[0].repetition, 0.0);

  CueSet without;
  without.SwitchOff(Cue::kRepetition);
  EXPECT_TRUE(DecideBreaks(inputs, weights, without).empty());
}

}  // namespace
}  // namespace tessaly::verification
