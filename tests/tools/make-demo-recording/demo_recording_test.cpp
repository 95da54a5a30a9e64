// SPDX-License-Identifier: MIT
#include "tools/make-demo-recording/demo_recording.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaly::tools {
namespace {

std::vector<std::int16_t> RenderRange(const DemoRecording& recording, const DemoPart& part,
                                      std::int64_t first, std::int64_t count) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(2 * count));
  recording.RenderPart(part, first, samples);
  return samples;
}

TEST(DemoRecordingTest, LayoutOfOneCycle) {
  const DemoRecording recording(48000, 1);
  EXPECT_DOUBLE_EQ(recording.TotalSeconds(), 489.8);
  const std::vector<DemoBreak> breaks = recording.Breaks();
  ASSERT_EQ(breaks.size(), 1u);
  EXPECT_DOUBLE_EQ(breaks[0].startSeconds, 190.4);
  EXPECT_DOUBLE_EQ(breaks[0].endSeconds, 309.4);
  EXPECT_EQ(breaks[0].spots, 5);
  EXPECT_EQ(DescribeBreaks(recording), "commercial break from 190.4 s to 309.4 s (5 spots)\n");
}

TEST(DemoRecordingTest, CyclesRepeatTheBreak) {
  const DemoRecording recording(44100, 3);
  const std::vector<DemoBreak> breaks = recording.Breaks();
  ASSERT_EQ(breaks.size(), 3u);
  EXPECT_NEAR(breaks[2].startSeconds - breaks[1].startSeconds, 489.8, 1e-9);
  EXPECT_EQ(recording.TotalFrames(), 3 * 21600180);
}

TEST(DemoRecordingTest, SamplesDependOnlyOnTheirPosition) {
  const DemoRecording recording(48000, 1);
  for (const DemoPart& part : recording.Parts()) {
    const std::int64_t count = std::min<std::int64_t>(part.frames, 9000);
    const std::vector<std::int16_t> whole = RenderRange(recording, part, 0, count);
    std::vector<std::int16_t> split = RenderRange(recording, part, 0, 4321);
    const std::vector<std::int16_t> rest = RenderRange(recording, part, 4321, count - 4321);
    split.insert(split.end(), rest.begin(), rest.end());
    EXPECT_EQ(whole, split);
    EXPECT_EQ(whole, RenderRange(DemoRecording(48000, 1), part, 0, count)) << "same on every run";
  }
}

// Channel relation and loudness of every 20 ms of a part.
struct PartCheck {
  bool identicalChannels = true;
  double quietestFrameRms = 1e9;
};

PartCheck Examine(const DemoRecording& recording, const DemoPart& part) {
  PartCheck check;
  const std::int64_t frame = recording.SampleRate() / 50;
  // The first 10 s are plenty and keep the test quick.
  const std::int64_t frames = std::min<std::int64_t>(part.frames, 10 * recording.SampleRate());
  const std::vector<std::int16_t> samples = RenderRange(recording, part, 0, frames);
  for (std::int64_t start = 0; start + frame <= frames; start += frame) {
    double energy = 0.0;
    for (std::int64_t n = start; n < start + frame; ++n) {
      const double left = samples[static_cast<std::size_t>(2 * n)];
      const double right = samples[static_cast<std::size_t>(2 * n + 1)];
      energy += left * left;
      check.identicalChannels = check.identicalChannels && left == right;
    }
    check.quietestFrameRms =
        std::min(check.quietestFrameRms, std::sqrt(energy / static_cast<double>(frame)));
  }
  return check;
}

TEST(DemoRecordingTest, PartsSoundAsTheirKindPromises) {
  const DemoRecording recording(48000, 1);
  int spots = 0;
  for (const DemoPart& part : recording.Parts()) {
    const PartCheck check = Examine(recording, part);
    switch (part.kind) {
      case DemoPartKind::kSilence:
        EXPECT_EQ(check.quietestFrameRms, 0.0);
        break;
      case DemoPartKind::kMonoProgramme:
        EXPECT_TRUE(check.identicalChannels);
        EXPECT_GT(check.quietestFrameRms, 500.0) << "speech never drops to silence";
        break;
      case DemoPartKind::kStereoProgramme:
      case DemoPartKind::kSpot:
        EXPECT_FALSE(check.identicalChannels);
        EXPECT_GT(check.quietestFrameRms, 1000.0) << "music never drops to silence";
        spots += part.kind == DemoPartKind::kSpot;
        break;
    }
  }
  EXPECT_EQ(spots, 5);
}

TEST(DemoRecordingTest, SpotsDifferFromEachOther) {
  const DemoRecording recording(48000, 1);
  std::vector<std::vector<std::int16_t>> openings;
  for (const DemoPart& part : recording.Parts()) {
    if (part.kind == DemoPartKind::kSpot) {
      openings.push_back(RenderRange(recording, part, 0, 4800));
    }
  }
  for (std::size_t i = 0; i < openings.size(); ++i) {
    for (std::size_t j = i + 1; j < openings.size(); ++j) {
      EXPECT_NE(openings[i], openings[j]) << i << " and " << j;
    }
  }
}

}  // namespace
}  // namespace tessaly::tools
