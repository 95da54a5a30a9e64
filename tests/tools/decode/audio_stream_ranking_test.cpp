// SPDX-License-Identifier: MIT
#include "tools/decode/audio_stream_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaly::cut {
namespace {

AudioStreamCandidate Stream(int index, const char* codec, int channels, int rate) {
  return {index, codec,
          channels == 2   ? "stereo"
          : channels == 6 ? "5.1(side)"
                          : "mono",
          channels, rate};
}

// A stand-in for FFmpeg's choice: the first index of `preferred` among those
// offered; records what it was asked.
struct PreferenceOrder {
  std::vector<int> preferred;
  std::vector<std::vector<int>> asked;

  TieBreaker Breaker() {
    return [this](const std::vector<int>& indices) {
      asked.push_back(indices);
      for (const int index : preferred) {
        if (std::find(indices.begin(), indices.end(), index) != indices.end()) {
          return index;
        }
      }
      return -1;
    };
  }
};

struct ChoiceCase {
  const char* name;
  std::vector<AudioStreamCandidate> streams;
  std::vector<int> ffmpegOrder;
  int chosen;
  const char* reasonPart;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
  *out << c.name;
}

class AudioStreamChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(AudioStreamChoiceTest, PrefersLeastConversionThenFfmpegsChoice) {
  const ChoiceCase& c = GetParam();
  PreferenceOrder ffmpeg{c.ffmpegOrder, {}};
  const auto choice = RankAudioStreams(c.streams, ffmpeg.Breaker());
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->index, c.chosen);
  EXPECT_NE(choice->reason.find(c.reasonPart), std::string::npos) << choice->reason;
  std::string named = "#";
  named += std::to_string(c.chosen);
  named += " (";
  EXPECT_NE(choice->reason.find(named), std::string::npos) << choice->reason;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioStreamChoiceTest,
    ::testing::Values(ChoiceCase{"dvb 5.1 ac3 first, stereo mp2 second",
                                 {Stream(0, "ac3", 6, 48000), Stream(1, "mp2", 2, 48000)},
                                 {0, 1},
                                 1,
                                 "2 channels at 48000 Hz reach the filter unconverted"},
                      ChoiceCase{"44100 counts as unconverted",
                                 {Stream(3, "ac3", 6, 48000), Stream(5, "aac", 2, 44100)},
                                 {3, 5},
                                 5,
                                 "FFmpeg's best stream would be #3 (ac3, 5.1(side), 48000 Hz)"},
                      ChoiceCase{"two stereo tracks: ffmpeg decides",
                                 {Stream(1, "mp2", 2, 48000), Stream(2, "mp2", 2, 48000),
                                  Stream(3, "ac3", 6, 48000)},
                                 {3, 2, 1},
                                 2,
                                 "FFmpeg's choice among the 2 streams like it"},
                      ChoiceCase{"stereo at another rate beats 5.1 at 48000",
                                 {Stream(0, "ac3", 6, 48000), Stream(1, "mp2", 2, 32000)},
                                 {0, 1},
                                 1,
                                 "need resampling only"},
                      ChoiceCase{"mono and 5.1 are equals",
                                 {Stream(0, "mp2", 1, 48000), Stream(1, "ac3", 6, 48000)},
                                 {1, 0},
                                 1,
                                 "also FFmpeg's best stream"},
                      ChoiceCase{"a single stream",
                                 {Stream(4, "ac3", 6, 48000)},
                                 {},
                                 4,
                                 "chosen: the only audio stream"},
                      ChoiceCase{"only multichannel streams",
                                 {Stream(4, "ac3", 6, 48000), Stream(5, "eac3", 6, 48000)},
                                 {5, 4},
                                 5,
                                 "no stream has 2 channels; its 6 channels at 48000 Hz are "
                                 "converted to stereo"}));

TEST(AudioStreamChoiceTest, FfmpegIsAskedAmongTheEqualsThenAmongAll) {
  PreferenceOrder ffmpeg{{0, 2, 1}, {}};
  const auto choice = RankAudioStreams(
      {Stream(0, "ac3", 6, 48000), Stream(1, "mp2", 2, 48000), Stream(2, "mp2", 2, 48000)},
      ffmpeg.Breaker());
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->index, 2);
  ASSERT_EQ(ffmpeg.asked.size(), 2u);
  EXPECT_EQ(ffmpeg.asked[0], (std::vector<int>{1, 2}));
  EXPECT_EQ(ffmpeg.asked[1], (std::vector<int>{0, 1, 2}));
}

TEST(AudioStreamChoiceTest, NoStreamNoChoiceAndAnUnhelpfulTieBreakerFallsBackToTheFirst) {
  PreferenceOrder none{{}, {}};
  EXPECT_FALSE(RankAudioStreams({}, none.Breaker()));
  const auto choice =
      RankAudioStreams({Stream(7, "mp2", 2, 48000), Stream(8, "mp2", 2, 48000)}, none.Breaker());
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->index, 7);
}

}  // namespace
}  // namespace tessaly::cut
