// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "corpus/corpus_catalogue.h"
#include "corpus/recording_plan.h"
#include "corpus/recording_writer.h"
#include "tests/support/temporary_directory.h"

namespace tessaly::corpus {
namespace {

Part Piece(PartKind kind, double seconds) {
  Part part;
  part.kind = kind;
  part.seconds = seconds;
  return part;
}

TEST(CorpusTruth, BreaksRunFromGapMiddleToGapMiddleOrToTheEdges) {
  RecordingPlan plan;
  plan.parts = {
      Piece(PartKind::kProgramme, 10), Piece(PartKind::kGap, 0.4),   Piece(PartKind::kBumper, 4),
      Piece(PartKind::kGap, 0.5),      Piece(PartKind::kSpot, 10),   Piece(PartKind::kGap, 0.3),
      Piece(PartKind::kProgramme, 5),  Piece(PartKind::kPause, 1.0), Piece(PartKind::kProgramme, 5),
      Piece(PartKind::kGap, 0.2),      Piece(PartKind::kSpot, 7)};
  const std::vector<Break> breaks = plan.Breaks();
  ASSERT_EQ(breaks.size(), 2u);
  EXPECT_DOUBLE_EQ(breaks[0].start, 10.2);
  EXPECT_DOUBLE_EQ(breaks[0].end, 25.05);
  EXPECT_EQ(breaks[0].spots, 1);  // the bumper is in the break but not a spot
  EXPECT_DOUBLE_EQ(breaks[1].start, 36.3);
  EXPECT_DOUBLE_EQ(breaks[1].end, plan.Seconds());

  RecordingPlan startsInBreak;
  startsInBreak.parts = {Piece(PartKind::kSpot, 8), Piece(PartKind::kGap, 0.4),
                         Piece(PartKind::kProgramme, 20)};
  ASSERT_EQ(startsInBreak.Breaks().size(), 1u);
  EXPECT_DOUBLE_EQ(startsInBreak.Breaks()[0].start, 0.0);
  EXPECT_DOUBLE_EQ(startsInBreak.Breaks()[0].end, 8.2);
}

TEST(CorpusCatalogue, SameSeedsSameCorpusAndTheTwoSetsDiffer) {
  const auto design = Catalogue(SeedSet::kDesign);
  const auto again = Catalogue(SeedSet::kDesign);
  const auto evaluation = Catalogue(SeedSet::kEvaluation);
  ASSERT_EQ(design.size(), again.size());
  ASSERT_EQ(design.size(), evaluation.size());
  std::set<std::string> names;
  for (std::size_t i = 0; i < design.size(); ++i) {
    EXPECT_EQ(TruthJson(design[i]), TruthJson(again[i]));
    EXPECT_NE(TruthJson(design[i]), TruthJson(evaluation[i])) << design[i].name;
    names.insert(design[i].name);
  }
  EXPECT_EQ(names.size(), design.size());
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 12; ++j) {
      EXPECT_NE(ScenarioSeed(SeedSet::kDesign, i), ScenarioSeed(SeedSet::kEvaluation, j));
    }
  }
}

TEST(CorpusCatalogue, CoversTheCasesTheVerificationIsJudgedOn) {
  int withoutBreaks = 0, startInBreak = 0, endInBreak = 0, rates44 = 0, surround = 0, quieter = 0;
  for (const RecordingPlan& plan : Catalogue(SeedSet::kEvaluation)) {
    const auto breaks = plan.Breaks();
    withoutBreaks += breaks.empty();
    startInBreak += !breaks.empty() && breaks.front().start == 0.0;
    endInBreak += !breaks.empty() && breaks.back().end == plan.Seconds();
    rates44 += plan.sampleRate == 44100;
    surround += plan.surround;
    quieter += plan.gainDb == -6.0;
    // Whole spots run a little long or short; those cut by the recording's
    // edges are shorter.
    for (std::size_t i = 1; i + 1 < plan.parts.size(); ++i) {
      const Part& part = plan.parts[i];
      if (part.kind == PartKind::kSpot) {
        EXPECT_LE(std::abs(part.seconds - part.nominalSeconds), 0.6 + 1e-9) << plan.name;
      }
    }
  }
  EXPECT_GE(withoutBreaks, 3);
  EXPECT_GE(startInBreak, 1);
  EXPECT_GE(endInBreak, 1);
  EXPECT_GE(rates44, 4);
  EXPECT_GE(surround, 1);
  EXPECT_GE(quieter, 1);
}

TEST(CorpusWriter, WritesTheWavAndItsTruth) {
  const test::TemporaryDirectory directory;
  RecordingPlan plan = MiniatureRecording(7, 44100);
  plan.surround = true;
  SpeechPool speech((directory.Path() / "speech").string(), plan.sampleRate);
  std::string error;
  ASSERT_TRUE(WriteRecording(plan, directory.Path().string(), speech, error)) << error;
  const auto wav = directory.Path() / "miniature.wav";
  const auto frames = static_cast<std::uintmax_t>(std::llround(plan.Seconds() * 44100));
  EXPECT_EQ(std::filesystem::file_size(wav), 44 + frames * 6 * 2);
  EXPECT_TRUE(std::filesystem::exists(directory.Path() / "miniature.truth.json"));
}

}  // namespace
}  // namespace tessaly::corpus
