// SPDX-License-Identifier: MIT
#include "tools/verification/programme_contrast.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/verification/block_digest.h"

namespace tessaly::verification {
namespace {

// 20 minutes of one sound (a programme) with two 90 s stretches of another,
// brighter and narrower (spots), at 300 s and 900 s.
std::vector<BlockEvidence> ProgrammeWithSpots() {
  std::vector<BlockEvidence> blocks(20 * 60 * 100);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const double t = static_cast<double>(i) / 100.0;
    const bool spot = (t >= 300 && t < 390) || (t >= 900 && t < 990);
    // The programme's level moves by a few dB; the spots' is steady.
    const double level = spot ? -20.0 : -24.0 + 3.0 * ((i / 37) % 3);
    blocks[i] = spot ? BlockEvidence::FromDb(level, level - 25.0, level - 5.0)
                     : BlockEvidence::FromDb(level, level - 8.0, level - 15.0);
  }
  return blocks;
}

TEST(ProgrammeContrast, SpotsStandOutAndTheProgrammeRecurs) {
  const std::vector<BlockEvidence> blocks = ProgrammeWithSpots();
  const SoundSummary sound(Summarise(blocks).tenths, -52.0);
  const std::vector<SecondContrast> contrast = ProgrammeContrast(sound, -22.0, 10.0);
  ASSERT_EQ(contrast.size(), 1200u);
  const SecondContrast& programme = contrast[600];
  const SecondContrast& spot = contrast[340];
  EXPECT_NEAR(programme.brightnessDb, 0.0, 0.5);  // the usual sound is the programme's
  EXPECT_NEAR(spot.brightnessDb, 10.0, 0.5);
  EXPECT_NEAR(spot.widthDb, -17.0, 0.5);
  EXPECT_LT(spot.spreadDb, programme.spreadDb);
  // Most of the recording sounds like the programme; only the other
  // stretch of spots, 10 minutes away, sounds like a spot.
  EXPECT_GT(programme.recurrence, 0.5);
  EXPECT_LT(spot.recurrence, 0.15);
  EXPECT_GT(spot.recurrence, 0.0);
  // Comparing with fewer seconds gives about the same shares.
  const std::vector<SecondContrast> sampled = ProgrammeContrast(sound, -22.0, 10.0, 100);
  EXPECT_NEAR(sampled[600].recurrence, programme.recurrence, 0.1);
  EXPECT_NEAR(sampled[340].recurrence, spot.recurrence, 0.1);
}

TEST(ProgrammeContrast, NothingToCompareWithIsNoRecurrence) {
  const std::vector<BlockEvidence> blocks(100 * 50, BlockEvidence::FromDb(-20.0, -30.0, -35.0));
  const SoundSummary sound(Summarise(blocks).tenths, -50.0);
  const std::vector<SecondContrast> contrast = ProgrammeContrast(sound, -20.0, 10.0);
  ASSERT_EQ(contrast.size(), 50u);  // all within a minute of each other
  for (const SecondContrast& c : contrast) {
    EXPECT_EQ(c.recurrence, 0.0);
  }
  EXPECT_TRUE(ProgrammeContrast(SoundSummary({}, -50.0), -20.0, 10.0).empty());
}

}  // namespace
}  // namespace tessaly::verification
