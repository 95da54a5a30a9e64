// SPDX-License-Identifier: MIT
#include "detection/mode11/candidate_scoring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::mode11 {
namespace {

ResultRecord Piece(double start, double end, std::int32_t pieces = 1) {
  return {start, end, end - start, 5, pieces};
}

struct ScoringCase {
  std::string name;
  ResultList programme;
  ResultList commercial;
  std::int64_t secondCount;
  ScoringSettings settings;
  bool dense;
  ResultList expectedProgramme;
  ResultList expectedCommercial;
  double expectedScore;
};

void Check(const ScoringCase& c) {
  SCOPED_TRACE(c.name);
  ResultList programme = c.programme;
  ResultList commercial = c.commercial;
  const double score = ScoreCandidate(programme, commercial, c.secondCount, c.dense, c.settings);
  EXPECT_EQ(programme, c.expectedProgramme);
  EXPECT_EQ(commercial, c.expectedCommercial);
  EXPECT_EQ(score, c.expectedScore);
}

constexpr ScoringSettings kDefaults{};
constexpr ScoringSettings kOverride{true, false, 15};
constexpr ScoringSettings kVariant{false, true, 15};
constexpr ScoringSettings kClass16{false, false, 16};

TEST(Mode11CandidateScoring, ListRules) {
  const std::vector<ScoringCase> cases = {
      {"a short programme piece becomes commercial unless it opens the recording",
       {Piece(0, 20), Piece(200, 480), Piece(500, 520), Piece(600, 2000)},
       {},
       2000,
       kDefaults,
       false,
       {Piece(0, 20), Piece(200, 480), Piece(600, 2000)},
       {Piece(500, 520)},
       20.0 / 2000.0},
      {"merging counts absorbed pieces, not their counts",
       {Piece(0, 300), Piece(390, 2000)},
       {Piece(300, 330, 2), Piece(330, 360, 2), Piece(360, 390, 2)},
       2000,
       kDefaults,
       false,
       {Piece(0, 300), Piece(390, 2000)},
       {Piece(300, 390, 4)},
       90.0 / 2000.0},
      {"blocks under 60 s and over 720 s are programme",
       {Piece(0, 100), Piece(145, 500), Piece(1300, 1400), Piece(1500, 3600)},
       {Piece(100, 145), Piece(500, 1300), Piece(1400, 1500)},
       3600,
       kDefaults,
       false,
       {Piece(0, 1400, 5), Piece(1500, 3600)},
       {Piece(1400, 1500)},
       100.0 / 3600.0},
      {"the override keeps short and long blocks",
       {Piece(0, 100), Piece(145, 500), Piece(1300, 1400), Piece(1500, 3600)},
       {Piece(100, 145), Piece(500, 1300), Piece(1400, 1500)},
       3600,
       kOverride,
       false,
       {Piece(0, 100), Piece(145, 500), Piece(1300, 1400), Piece(1500, 3600)},
       {Piece(100, 145), Piece(500, 1300), Piece(1400, 1500)},
       945.0 / 3600.0},
      {"a long block of many pieces pushes its long-piece neighbours out",
       {Piece(0, 100), Piece(170, 200), Piece(600, 700), Piece(770, 3600)},
       {Piece(100, 170), Piece(200, 600, 10), Piece(700, 770)},
       3600,
       kDefaults,
       false,
       {Piece(0, 200, 3), Piece(600, 3600, 3)},
       {Piece(200, 600, 10)},
       400.0 / 3600.0},
      {"eight pieces of 40 s still make a long block",
       {Piece(0, 100), Piece(170, 200), Piece(520, 620), Piece(690, 3600)},
       {Piece(100, 170), Piece(200, 520, 8), Piece(620, 690)},
       3600,
       kDefaults,
       false,
       {Piece(0, 200, 3), Piece(520, 3600, 3)},
       {Piece(200, 520, 8)},
       320.0 / 3600.0},
      {"seven pieces do not",
       {Piece(0, 100), Piece(170, 200), Piece(520, 620), Piece(690, 3600)},
       {Piece(100, 170), Piece(200, 520, 7), Piece(620, 690)},
       3600,
       kDefaults,
       false,
       {Piece(0, 100), Piece(170, 200), Piece(520, 620), Piece(690, 3600)},
       {Piece(100, 170), Piece(200, 520, 7), Piece(620, 690)},
       460.0 / 3600.0},
      {"a neighbour beyond 960 s stays",
       {Piece(0, 100), Piece(170, 1160), Piece(1560, 1660), Piece(1730, 3600)},
       {Piece(100, 170), Piece(1160, 1560, 10), Piece(1660, 1730)},
       3600,
       kOverride,
       false,
       {Piece(0, 100), Piece(170, 1160), Piece(1560, 3600, 3)},
       {Piece(100, 170), Piece(1160, 1560, 10)},
       470.0 / 3600.0},
      {"a neighbour after the block beyond 960 s stays too",
       {Piece(0, 100), Piece(170, 570), Piece(970, 1940), Piece(2010, 3600)},
       {Piece(100, 170), Piece(570, 970, 10), Piece(1940, 2010)},
       3600,
       kOverride,
       false,
       {Piece(0, 570, 3), Piece(970, 1940), Piece(2010, 3600)},
       {Piece(570, 970, 10), Piece(1940, 2010)},
       470.0 / 3600.0},
      {"a neighbour after the block within 960 s goes",
       {Piece(0, 100), Piece(170, 570), Piece(970, 1900), Piece(1970, 3600)},
       {Piece(100, 170), Piece(570, 970, 10), Piece(1900, 1970)},
       3600,
       kOverride,
       false,
       {Piece(0, 570, 3), Piece(970, 3600, 3)},
       {Piece(570, 970, 10)},
       400.0 / 3600.0},
      {"a neighbour already moved is not moved twice",
       {Piece(0, 100), Piece(150, 200), Piece(600, 700), Piece(770, 3600)},
       {Piece(100, 150), Piece(200, 600, 10), Piece(700, 770)},
       3600,
       kDefaults,
       false,
       {Piece(0, 200, 3), Piece(600, 3600, 3)},
       {Piece(200, 600, 10)},
       400.0 / 3600.0},
      {"a lone block under 15 s is programme",
       {Piece(0, 500), Piece(510, 2000)},
       {Piece(500, 510)},
       2000,
       kDefaults,
       false,
       {Piece(0, 2000, 3)},
       {},
       0.0},
      {"a lone block of exactly 15 s stays",
       {Piece(0, 500), Piece(515, 2000)},
       {Piece(500, 515)},
       2000,
       kDefaults,
       false,
       {Piece(0, 500), Piece(515, 2000)},
       {Piece(500, 515)},
       15.0 / 2000.0},
      {"the variant makes short blocks of long pieces programme",
       {Piece(0, 400), Piece(500, 1000), Piece(1200, 2000)},
       {Piece(400, 500, 2), Piece(1000, 1200, 8)},
       2000,
       kVariant,
       false,
       {Piece(0, 1000, 3), Piece(1200, 2000)},
       {Piece(1000, 1200, 8)},
       200.0 / 2000.0},
      {"without the variant they stay",
       {Piece(0, 400), Piece(500, 1000), Piece(1200, 2000)},
       {Piece(400, 500, 2), Piece(1000, 1200, 8)},
       2000,
       kDefaults,
       false,
       {Piece(0, 400), Piece(500, 1000), Piece(1200, 2000)},
       {Piece(400, 500, 2), Piece(1000, 1200, 8)},
       300.0 / 2000.0},
      {"the variant spares a block within 180 s of both ends",
       {Piece(0, 100), Piece(120, 150), Piece(250, 300)},
       {Piece(100, 120), Piece(150, 250)},
       300,
       kVariant,
       false,
       {Piece(0, 100), Piece(120, 150), Piece(250, 300)},
       {Piece(100, 120), Piece(150, 250)},
       120.0 / 300.0},
  };
  for (const ScoringCase& c : cases) Check(c);
}

// A recording of `seconds` with one commercial block of `commercial` seconds.
ScoringCase ShareCase(std::string name, std::int64_t seconds, double commercial,
                      ScoringSettings settings, bool dense, double score) {
  const double end = static_cast<double>(seconds);
  const double breakEnd = 100.0 + commercial;
  return {std::move(name),
          {Piece(0, 100), Piece(breakEnd, end)},
          {Piece(100, breakEnd)},
          seconds,
          settings,
          dense,
          {Piece(0, 100), Piece(breakEnd, end)},
          {Piece(100, breakEnd)},
          score};
}

TEST(Mode11CandidateScoring, ScoreIsTheDampedCommercialShare) {
  const std::vector<ScoringCase> cases = {
      ShareCase("a sixth", 3600, 600, kDefaults, false, 600.0 / 3600.0),
      ShareCase("above 0.35 of an hour", 3600, 1400, kDefaults, false, 1400.0 * 0.4 / 3600.0),
      ShareCase("exactly half is not above half", 3600, 1800, kDefaults, false,
                1800.0 * 0.4 / 3600.0),
      ShareCase("above half", 3600, 2000, kDefaults, false, 2000.0 * 0.01 / 3600.0),
      ShareCase("1800 s is not longer than 1800 s", 1800, 700, kDefaults, false, 700.0 / 1800.0),
      ShareCase("1801 s is", 1801, 700, kDefaults, false, 700.0 * 0.4 / 1801.0),
      ShareCase("dense boundaries cost a point in class 16", 3600, 600, kClass16, true,
                600.0 / 3600.0 - 1.0),
      ShareCase("but not in class 15", 3600, 600, kDefaults, true, 600.0 / 3600.0),
      ShareCase("nor when they are not dense", 3600, 600, kClass16, false, 600.0 / 3600.0),
  };
  for (const ScoringCase& c : cases) Check(c);
}

TEST(Mode11CandidateScoring, NoWholeSecondScoresZero) {
  ResultList programme = {Piece(0, 0)};
  ResultList commercial;
  EXPECT_EQ(ScoreCandidate(programme, commercial, 0, true, kClass16), 0.0);
}

}  // namespace
}  // namespace tessaly::mode11
