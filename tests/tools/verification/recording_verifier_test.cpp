// SPDX-License-Identifier: MIT
#include "tools/verification/recording_verifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace tessaly::verification {
namespace {

RecordingEvidence Evidence(const std::vector<std::int16_t>& pcm, std::uint32_t rate) {
  EvidenceCollector collector(rate);
  collector.Add(pcm);
  collector.Finish();
  RecordingEvidence evidence;
  evidence.blocks = Summarise(collector.TakeBlocks());
  evidence.durationSeconds = static_cast<double>(pcm.size() / 2) / rate;
  return evidence;
}

// Whatever the recording, the verified lists cover it exactly: commercial
// sorted and inside it, programme the rest.
void ExpectAPartitionOf(const VerifiedSegments& v, double duration) {
  double at = 0.0;
  std::size_t c = 0, p = 0;
  while (c < v.commercial.size() || p < v.programme.size()) {
    const bool commercialNext =
        c < v.commercial.size() && (p == v.programme.size() || v.commercial[c].start <= at);
    const TimeSpan span = commercialNext ? v.commercial[c++] : v.programme[p++];
    EXPECT_DOUBLE_EQ(span.start, at);
    EXPECT_GT(span.end, span.start);
    at = span.end;
  }
  EXPECT_DOUBLE_EQ(at, duration);
}

TEST(RecordingVerifier, RecordingsWithNothingToJudgeKeepOrDropTheFilterCleanly) {
  const std::uint32_t rate = 48000;
  std::vector<std::int16_t> tone(2 * rate * 300);
  for (std::size_t i = 0; i < tone.size() / 2; ++i) {
    tone[2 * i] = tone[2 * i + 1] = static_cast<std::int16_t>(
        std::lround(3000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * i / rate)));
  }
  struct Case {
    const char* what;
    std::vector<std::int16_t> pcm;
  };
  for (const Case& c :
       {Case{"digital silence", std::vector<std::int16_t>(2 * rate * 300, 0)},
        Case{"a steady tone", tone},
        Case{"a quarter of a second", std::vector<std::int16_t>(2 * rate / 4, 100)}}) {
    const RecordingEvidence evidence = Evidence(c.pcm, rate);
    for (const std::vector<TimeSpan>& filter :
         {std::vector<TimeSpan>{}, std::vector<TimeSpan>{{100.0, 180.0}},
          std::vector<TimeSpan>{{0.0, evidence.durationSeconds}}}) {
      const VerifiedSegments v = VerifyRecording(filter, evidence, VerificationSettings{});
      ExpectAPartitionOf(v, evidence.durationSeconds);
      // Nothing in such a recording is a break of its own finding.
      for (const SegmentChange& change : v.changes) {
        EXPECT_NE(change.kind, ChangeKind::kAdded) << c.what;
      }
    }
  }
  // No audio at all: no blocks, no duration, no break.
  const VerifiedSegments none = VerifyRecording({}, RecordingEvidence{}, VerificationSettings{});
  EXPECT_TRUE(none.commercial.empty());
  EXPECT_TRUE(none.programme.empty());
}

// Talk: noise shaped into syllables and phrases, its level moving by many
// dB from one second to the next, with a short pause after each phrase.
// From `steadyFrom` to `steadyTo`, one compressed, steady, wider
// production without any gap in it, too long for an item edge to be found
// inside.
std::vector<std::int16_t> TalkAroundASteadyStretch(std::uint32_t rate, double seconds,
                                                   double steadyFrom, double steadyTo) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<std::int16_t> pcm(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    double left = 0.0, right = 0.0;
    if (t >= steadyFrom && t < steadyTo) {
      left = 2500.0 * noise(random);
      right = 0.2 * left + 2500.0 * noise(random);
    } else {
      const double phrase = std::fmod(t, 3.7);
      const double syllables = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 4.0 * t);
      const double level = phrase < 3.2 ? 300.0 + 4000.0 * syllables * syllables : 0.0;
      left = right = level * noise(random);
    }
    pcm[2 * i] = static_cast<std::int16_t>(std::clamp(left, -32000.0, 32000.0));
    pcm[2 * i + 1] = static_cast<std::int16_t>(std::clamp(right, -32000.0, 32000.0));
  }
  return pcm;
}

// A filter segment in which no item edge is found is kept where its sound
// stands out from the recording's programme, and dropped where it does not.
TEST(RecordingVerifier, KeepsAFilterSegmentWithoutItemEdgesOnlyWhereItSoundsUnlikeTheProgramme) {
  const std::uint32_t rate = 8000;
  const std::vector<TimeSpan> filter = {{200.0, 320.0}};
  struct Case {
    const char* what;
    double steadyFrom, steadyTo;
    bool kept;
  };
  for (const Case& c : {Case{"steady stretch inside talk", 200.0, 320.0, true},
                        Case{"steady throughout", 0.0, 480.0, false}}) {
    const RecordingEvidence evidence =
        Evidence(TalkAroundASteadyStretch(rate, 480.0, c.steadyFrom, c.steadyTo), rate);
    const VerifiedSegments v = VerifyRecording(filter, evidence, VerificationSettings{});
    ExpectAPartitionOf(v, evidence.durationSeconds);
    if (c.kept) {
      EXPECT_EQ(v.commercial, filter) << c.what;
      EXPECT_TRUE(v.changes.empty()) << c.what;
    } else {
      EXPECT_TRUE(v.commercial.empty()) << c.what;
      ASSERT_EQ(v.changes.size(), 1u) << c.what;
      EXPECT_EQ(v.changes[0].kind, ChangeKind::kDropped) << c.what;
    }
  }
}

}  // namespace
}  // namespace tessaly::verification
