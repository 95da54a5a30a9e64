// SPDX-License-Identifier: MIT
#include "detection/shared/profile_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaly::detection {
namespace {

// A profile as the scan sees it: no trial (fewer than two boundaries), or a
// trial with this segment score and rhythm ratio.
using Outcome = std::optional<std::pair<double, double>>;

ProfileScanRules RulesFor(const std::vector<Outcome>& outcomes, std::vector<std::int32_t>& tried) {
  ProfileScanRules rules;
  rules.tryProfile = [&outcomes, &tried](std::int32_t index,
                                         ScanState&) -> std::optional<ProfileTrial> {
    tried.push_back(index);
    const Outcome& outcome = outcomes.at(static_cast<std::size_t>(index));
    if (!outcome) return std::nullopt;
    ProfileTrial trial;
    trial.segmentScore = outcome->first;
    trial.rhythmRatio = outcome->second;
    // Marks the lists with the profile, to see which candidate was taken.
    trial.programme = {{0.0, 1.0, 1.0, index, 1}};
    return trial;
  };
  rules.scoreWeight = 3;
  return rules;
}

std::vector<std::int32_t> IndicesOf(const std::vector<Candidate>& candidates) {
  std::vector<std::int32_t> indices;
  for (const Candidate& candidate : candidates) indices.push_back(candidate.profileIndex);
  return indices;
}

TEST(ProfileScan, TriesEveryProfileUntilTheyRunOutAndSkipsThoseWithoutATrial) {
  const std::vector<Outcome> outcomes = {std::nullopt, {{0.5, 0.25}}, std::nullopt, {{-1.0, 0.5}}};
  std::vector<std::int32_t> tried;
  ScanState scan;
  const std::vector<Candidate> candidates = ScanProfiles(4, RulesFor(outcomes, tried), scan);
  EXPECT_EQ(tried, (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(IndicesOf(candidates), (std::vector<std::int32_t>{1, 3}));
  // score times the weight plus the rhythm
  EXPECT_EQ(candidates[0].totalScore, 0.5 * 3 + 0.25);
  EXPECT_EQ(candidates[1].totalScore, -1.0 * 3 + 0.5);
  EXPECT_EQ(candidates[0].rhythmRatio, 0.25);
  EXPECT_EQ(scan.positiveScoreCount, 1);
  // Ran out without a stop: the index stands past the table, not at the end mark.
  EXPECT_EQ(scan.profileIndex, 4);
}

TEST(ProfileScan, TheRhythmAloneMakesNoTotal) {
  const std::vector<Outcome> outcomes = {{{0.0, 0.9}}};
  std::vector<std::int32_t> tried;
  ScanState scan;
  const std::vector<Candidate> candidates = ScanProfiles(1, RulesFor(outcomes, tried), scan);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].totalScore, 0.0);
  EXPECT_EQ(scan.positiveScoreCount, 0);
}

TEST(ProfileScan, StopRules) {
  struct Case {
    std::string name;
    std::vector<Outcome> outcomes;
    std::int32_t candidateLimit;
    std::optional<double> weakScore;
    std::optional<std::int32_t> stopAfterIndex;
    std::vector<std::int32_t> candidates;
    std::int32_t profileIndexAfter;
  };
  const Outcome positive{{1.0, 0.0}};
  const Outcome weak{{0.05, 0.0}};
  const std::vector<Case> cases = {
      {"stops at the limit of positive candidates",
       {positive, positive, positive},
       2,
       std::nullopt,
       std::nullopt,
       {0, 1},
       kScanEnded},
      {"a weak candidate raises the limit",
       {positive, weak, positive, positive},
       2,
       0.1,
       std::nullopt,
       {0, 1, 2},
       kScanEnded},
      {"without a weak score the same candidate counts",
       {positive, weak, positive, positive},
       2,
       std::nullopt,
       std::nullopt,
       {0, 1},
       kScanEnded},
      {"the mode's own rule stops it", {weak, weak, weak}, 5, std::nullopt, 1, {0, 1}, kScanEnded},
      {"a stop on the last profile also ends the scan",
       {std::nullopt, positive},
       1,
       std::nullopt,
       std::nullopt,
       {1},
       kScanEnded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> tried;
    ProfileScanRules rules = RulesFor(c.outcomes, tried);
    rules.weakScore = c.weakScore;
    if (c.stopAfterIndex) {
      rules.stopsAfter = [stop = *c.stopAfterIndex](std::int32_t index) { return index == stop; };
    }
    ScanState scan;
    scan.candidateLimit = c.candidateLimit;
    const std::vector<Candidate> candidates = ScanProfiles(c.outcomes.size(), rules, scan);
    EXPECT_EQ(IndicesOf(candidates), c.candidates);
    EXPECT_EQ(scan.profileIndex, c.profileIndexAfter);
  }
}

TEST(ProfileScan, AnEndedScanTriesNothingMore) {
  const std::vector<Outcome> outcomes(3, Outcome{{1.0, 0.0}});
  std::vector<std::int32_t> tried;
  ScanState scan;
  scan.candidateLimit = 1;
  EXPECT_EQ(ScanProfiles(3, RulesFor(outcomes, tried), scan).size(), 1u);
  tried.clear();
  EXPECT_TRUE(ScanProfiles(3, RulesFor(outcomes, tried), scan).empty());
  EXPECT_TRUE(tried.empty());
}

TEST(TakeChosenCandidate, ReplacesTheListsWithTheChosenOrEmptiesThem) {
  std::vector<Candidate> candidates(3);
  for (std::int32_t i = 0; i < 3; ++i) {
    candidates[static_cast<std::size_t>(i)].profileIndex = 10 + i;
    candidates[static_cast<std::size_t>(i)].programme = {{0.0, 1.0, 1.0, i, 1}};
    candidates[static_cast<std::size_t>(i)].commercial = {{1.0, 2.0, 1.0, i, 2}};
  }
  AnalysisResults results;
  results.programme = {{5.0, 6.0, 1.0, 0, 0}};
  TakeChosenCandidate(
      candidates, [](const std::vector<Candidate>&) { return 1u; }, results);
  EXPECT_EQ(results.chosenProfile, 11);
  EXPECT_EQ(results.programme, candidates[1].programme);
  EXPECT_EQ(results.commercial, candidates[1].commercial);

  TakeChosenCandidate(
      candidates, [](const std::vector<Candidate>&) { return std::optional<std::size_t>{}; },
      results);
  EXPECT_EQ(results.chosenProfile, -1);
  EXPECT_TRUE(results.programme.empty());
  EXPECT_TRUE(results.commercial.empty());
}

TEST(GuardedRatio, IsTheRatioWithATinyGuard) {
  EXPECT_EQ(GuardedRatio(0.0, 0.0), 0.0);
  EXPECT_EQ(GuardedRatio(3.0, 4.0), 3.0 / (4.0 + 1e-8));
  EXPECT_LT(GuardedRatio(2.0, 2.0), 1.0);
}

}  // namespace
}  // namespace tessaly::detection
