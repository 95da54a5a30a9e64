// SPDX-License-Identifier: MIT
#include "detection/mode10/candidate_scoring.h"

#include <gtest/gtest.h>

namespace tessaly::mode10 {
namespace {

ResultRecord Rec(double start, double end, std::int32_t kind = 5, std::int32_t pieces = 1) {
  return {start, end, end - start, kind, pieces};
}

TEST(CandidateScoringTest, TidiesTheListsAndScoresTheCommercialShare) {
  struct Case {
    const char* what;
    ResultList programme;
    ResultList commercial;
    bool cues;
    std::int64_t secondCount;
    ResultList expectedProgramme;
    ResultList expectedCommercial;
    double expectedScore;
  };
  const Case cases[] = {
      {"no commercials score 0", {Rec(0, 1000)}, {}, false, 1000, {Rec(0, 1000)}, {}, 0.0},
      {"30 % of a long recording is penalised",
       {Rec(0, 200), Rec(500, 1000)},
       {Rec(200, 500)},
       false,
       1000,
       {Rec(0, 200), Rec(500, 1000)},
       {Rec(200, 500)},
       300.0 / 1000.0 * 0.001},
      {"half of a 600 s recording is not",
       {Rec(0, 200), Rec(500, 600)},
       {Rec(200, 500)},
       false,
       600,
       {Rec(0, 200), Rec(500, 600)},
       {Rec(200, 500)},
       300.0 / 600.0},
      {"exactly a quarter is not",
       {Rec(0, 200), Rec(450, 1000)},
       {Rec(200, 450)},
       false,
       1000,
       {Rec(0, 200), Rec(450, 1000)},
       {Rec(200, 450)},
       0.25},
      {"a short programme stretch at 0 stays",
       {Rec(0, 20), Rec(100, 1000)},
       {Rec(20, 100)},
       false,
       1000,
       {Rec(0, 20), Rec(100, 1000)},
       {Rec(20, 100)},
       0.08},
      {"a short inner programme stretch joins the commercials around it",
       {Rec(0, 100), Rec(200, 230, 1), Rec(300, 1000)},
       {Rec(100, 200), Rec(230, 300)},
       false,
       1000,
       {Rec(0, 100), Rec(300, 1000)},
       {Rec(100, 300)},
       0.2},
      {"without cues a short last programme stretch becomes a commercial",
       {Rec(0, 500), Rec(980, 1000)},
       {Rec(500, 980)},
       false,
       1000,
       {Rec(0, 500)},
       {Rec(500, 1000)},
       500.0 / 1000.0 * 0.001},
      {"with cues it stays",
       {Rec(0, 500), Rec(980, 1000)},
       {Rec(500, 980)},
       true,
       1000,
       {Rec(0, 500), Rec(980, 1000)},
       {Rec(500, 980)},
       480.0 / 1000.0 * 0.001},
      {"with cues the limit is 30 s",
       {Rec(0, 100), Rec(200, 240), Rec(300, 325), Rec(400, 1000)},
       {Rec(100, 200), Rec(240, 300), Rec(325, 400)},
       true,
       1000,
       {Rec(0, 100), Rec(200, 240), Rec(400, 1000)},
       {Rec(100, 200), Rec(240, 400)},
       0.26 * 0.001},
      {"touching programme records join with the first one's kind",
       {Rec(0, 100, 2, 1), Rec(100, 180, 5, 1)},
       {},
       false,
       180,
       {Rec(0, 180, 2, 1)},
       {},
       0.0},
      {"a single commercial of 14 s goes back unchanged",
       {Rec(0, 100), Rec(114, 1000)},
       {Rec(100, 114, 1, 1)},
       false,
       1000,
       {Rec(0, 1000)},
       {},
       0.0},
      {"one of 15 s stays",
       {Rec(0, 100), Rec(115, 1000)},
       {Rec(100, 115)},
       false,
       1000,
       {Rec(0, 100), Rec(115, 1000)},
       {Rec(100, 115)},
       0.015},
      {"several commercials: sorted, joined, short ones handed back",
       {Rec(0, 100), Rec(160, 300), Rec(310, 1000)},
       {Rec(300, 310, 2), Rec(130, 160), Rec(100, 130)},
       false,
       1000,
       {Rec(0, 100), Rec(160, 1000)},
       {Rec(100, 160)},
       0.06},
      {"an empty recording scores 0", {Rec(0, 0)}, {}, false, 0, {Rec(0, 0)}, {}, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResultList programme = c.programme;
    ResultList commercial = c.commercial;
    const double score = ScoreCandidate(programme, commercial, c.cues, c.secondCount);
    EXPECT_EQ(programme, c.expectedProgramme);
    EXPECT_EQ(commercial, c.expectedCommercial);
    EXPECT_EQ(score, c.expectedScore);
  }
}

}  // namespace
}  // namespace tessaly::mode10
