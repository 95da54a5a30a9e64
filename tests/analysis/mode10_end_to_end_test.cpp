// SPDX-License-Identifier: MIT
// Whole recordings through the analyzer in mode 10: PCM in, segments out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analyzer/CCutAnalyzer.h"
#include "tests/support/fake_platform.h"
#include "tests/support/pcm_synthesis.h"

namespace tessaly {
namespace {

using test::Channels;
using test::PcmBuilder;

// Synthesises recordings with a known commercial break, runs them through a whole CCutAnalyzer and
// compares the reported segments with the times the recording was built from. Analyse drives one
// stream from Init through the buffers to Finish10, and ResultsOf then collects the lists. A
// Recording supplies both the signal and the expected break edges, so its arithmetic must stay in
// step with the stretches Analyse generates. A second stream on the same analyzer goes through
// Reset first.
constexpr std::int32_t kRate = 48000;

// A recording: programme, a break of spots separated by short digital
// silences, programme. Built and fed stretch by stretch.
struct Recording {
  double programmeBefore = 120.0;
  int spots = 5;
  double spotSeconds = 20.0;
  double gapSeconds = 0.4;
  double programmeAfter = 120.0;
  std::uint64_t seed = 1;

  double BreakStart() const { return programmeBefore; }
  double BreakEnd() const {
    // A gap precedes each spot and one more closes the break, so there are spots + 1 gaps. The
    // defaults give 120 + 5 * 20.4 + 0.4 = 222.4 s, and WholeSeconds cuts 342.4 to 342.
    return programmeBefore + spots * (spotSeconds + gapSeconds) + gapSeconds;
  }
  // The whole seconds of the recording: where the analysis ends.
  double WholeSeconds() const { return std::floor(BreakEnd() + programmeAfter); }
};

// Feeds `pcm` in buffers of `bufferFrames` stereo frames, then empties it.
void Feed(CCutAnalyzer& analyzer, PcmBuilder& pcm, std::int64_t bufferFrames) {
  const std::int16_t* samples = pcm.Samples().data();
  for (std::int64_t done = 0; done < pcm.FrameCount(); done += bufferFrames) {
    const std::int64_t n = std::min(bufferFrames, pcm.FrameCount() - done);
    // Two 16-bit channels make 4 bytes per stereo frame, while the sample pointer moves by 2
    // values per frame.
    analyzer.ProcessBuffer10(samples + 2 * done, n * 4);
  }
  pcm.Clear();
}

// The default of 4411 stereo frames is odd, so buffer ends keep shifting against the analysis
// frames. A failed ASSERT on Init leaves only this function, not the calling test.
void Analyse(CCutAnalyzer& analyzer, const Recording& recording, std::int64_t bufferFrames = 4411) {
  ASSERT_EQ(analyzer.Init(kRate, 2, 16), 0);
  PcmBuilder pcm(kRate, recording.seed);
  pcm.Noise(recording.programmeBefore, 12000, Channels::kStereo);
  Feed(analyzer, pcm, bufferFrames);
  for (int spot = 0; spot < recording.spots; ++spot) {
    // Spots differ a little in loudness, as they do on air.
    pcm.Silence(recording.gapSeconds)
        .Noise(recording.spotSeconds, 9000 + 700 * spot, Channels::kStereo);
    Feed(analyzer, pcm, bufferFrames);
  }
  pcm.Silence(recording.gapSeconds).Noise(recording.programmeAfter, 12000, Channels::kStereo);
  Feed(analyzer, pcm, bufferFrames);
  analyzer.Finish10();
}

struct Results {
  ResultList programme;
  ResultList commercial;
  std::int32_t chosenProfile = -1;
};

Results ResultsOf(const CCutAnalyzer& analyzer) {
  Results results;
  results.chosenProfile = analyzer.GetResults(results.programme, results.commercial);
  return results;
}

CCutAnalyzer MakeAnalyzer() {
  return CCutAnalyzer(nullptr, test::FakePlatform::Make().first);
}

TEST(Mode10EndToEndTest, TheCommercialListCoversTheBreak) {
  struct Case {
    const char* what;
    Recording recording;
  };
  const Case cases[] = {
      {"five spots of 20 s", {}},
      {"eight spots of 15 s in a longer recording", {300.0, 8, 15.0, 0.3, 400.0, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CCutAnalyzer analyzer = MakeAnalyzer();
    Analyse(analyzer, c.recording);
    const Results results = ResultsOf(analyzer);
    const double seconds = c.recording.WholeSeconds();

    ASSERT_EQ(results.commercial.size(), 1u);
    const ResultRecord& spots = results.commercial.front();
    EXPECT_NEAR(spots.start, c.recording.BreakStart(), 0.5);
    EXPECT_NEAR(spots.end, c.recording.BreakEnd(), 0.5);
    EXPECT_EQ(spots.length, spots.end - spots.start);
    // The expected edges come from the measured break, not the nominal one, so both programme
    // entries must meet it exactly, without gap or overlap. The second one ends on the whole
    // second: 342 in the first case, 822 in the other.
    EXPECT_EQ(results.programme, (ResultList{{0.0, spots.start, spots.start, 5, 1},
                                             {spots.end, seconds, seconds - spots.end, 5, 1}}));
    EXPECT_EQ(results.chosenProfile, 0)
        << "digital silence passes every profile; the first wins ties";
  }
}

TEST(Mode10EndToEndTest, ProgrammeWithoutSilencesHasNoCommercials) {
  CCutAnalyzer analyzer = MakeAnalyzer();
  Analyse(analyzer, {100.0, 0, 0.0, 0.0, 100.0});
  const Results results = ResultsOf(analyzer);
  EXPECT_TRUE(results.commercial.empty());
  EXPECT_TRUE(results.programme.empty());
  EXPECT_EQ(results.chosenProfile, -1);
}

TEST(Mode10EndToEndTest, ASecondStreamGivesWhatAFreshAnalyzerGives) {
  const Recording first{90.0, 4, 30.0, 0.4, 200.0, 21};
  const Recording second{150.0, 6, 20.0, 0.3, 100.0, 22};

  CCutAnalyzer fresh = MakeAnalyzer();
  Analyse(fresh, second);

  CCutAnalyzer reused = MakeAnalyzer();
  Analyse(reused, first, 960);
  // Without a break found in the first stream, Reset would have no result to clear and the
  // comparison would prove little.
  ASSERT_EQ(ResultsOf(reused).commercial.size(), 1u);
  ASSERT_EQ(reused.Reset(), 0);
  Analyse(reused, second);

  const Results expected = ResultsOf(fresh);
  const Results actual = ResultsOf(reused);
  // Two empty results would also compare equal, so the reference must hold a break.
  ASSERT_EQ(expected.commercial.size(), 1u);
  EXPECT_EQ(actual.programme, expected.programme);
  EXPECT_EQ(actual.commercial, expected.commercial);
  EXPECT_EQ(actual.chosenProfile, expected.chosenProfile);
  EXPECT_EQ(reused.GetChannelStates(), fresh.GetChannelStates());
  EXPECT_EQ(reused.GetChannelState(), fresh.GetChannelState());
}

}  // namespace
}  // namespace tessaly
