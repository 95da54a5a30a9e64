// SPDX-License-Identifier: MIT
#include "tools/verification/recording_verifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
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

}  // namespace
}  // namespace tessaly::verification
