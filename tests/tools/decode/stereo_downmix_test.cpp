// SPDX-License-Identifier: MIT
#include "tools/decode/stereo_downmix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/decode/decoded_samples.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace tessaly::cut {
namespace {

const double kMinus3 = 1.0 / std::sqrt(2.0);

const std::vector<AVChannel> kFiveOneSide = {AV_CHAN_FRONT_LEFT,   AV_CHAN_FRONT_RIGHT,
                                             AV_CHAN_FRONT_CENTER, AV_CHAN_LOW_FREQUENCY,
                                             AV_CHAN_SIDE_LEFT,    AV_CHAN_SIDE_RIGHT};

std::vector<std::int16_t> MixRows(const StereoDownmix& downmix,
                                  const std::vector<std::vector<double>>& rows,
                                  std::int64_t* clipped = nullptr) {
  std::vector<const double*> planes;
  for (const auto& row : rows) {
    planes.push_back(row.data());
  }
  std::vector<std::int16_t> out;
  const std::int64_t count = downmix.Mix(planes, rows.front().size(), out);
  if (clipped != nullptr) {
    *clipped = count;
  }
  return out;
}

TEST(StereoDownmixTest, FrontsAtUnitGainCentreAndSurroundsAtMinusThreeLfeDropped) {
  struct Case {
    AVChannel channel;
    StereoGains gains;
  };
  for (const Case& c :
       {Case{AV_CHAN_FRONT_LEFT, {1.0, 0.0}}, Case{AV_CHAN_FRONT_RIGHT, {0.0, 1.0}},
        Case{AV_CHAN_FRONT_CENTER, {kMinus3, kMinus3}}, Case{AV_CHAN_LOW_FREQUENCY, {0.0, 0.0}},
        Case{AV_CHAN_LOW_FREQUENCY_2, {0.0, 0.0}}, Case{AV_CHAN_SIDE_LEFT, {kMinus3, 0.0}},
        Case{AV_CHAN_BACK_LEFT, {kMinus3, 0.0}}, Case{AV_CHAN_SIDE_RIGHT, {0.0, kMinus3}},
        Case{AV_CHAN_BACK_RIGHT, {0.0, kMinus3}}, Case{AV_CHAN_BACK_CENTER, {kMinus3, kMinus3}}}) {
    EXPECT_EQ(DownmixGains(c.channel), c.gains) << c.channel;
  }
}

TEST(StereoDownmixTest, StereoInTheFrontChannelsComesOutBitExact) {
  const StereoDownmix downmix(kFiveOneSide);
  const std::vector<double> left = {0, 1, -1, 32767, -32768, 12345, -23456};
  const std::vector<double> right = {5, -32768, 32767, 0, 1, -7, 30000};
  const std::vector<double> silent(left.size(), 0.0);
  const std::vector<std::int16_t> out =
      MixRows(downmix, {left, right, silent, silent, silent, silent});
  ASSERT_EQ(out.size(), 2 * left.size());
  for (std::size_t i = 0; i < left.size(); ++i) {
    EXPECT_EQ(out[2 * i], left[i]) << i;
    EXPECT_EQ(out[2 * i + 1], right[i]) << i;
  }
}

TEST(StereoDownmixTest, KeepsLevelRoundsAndClipsWithoutNormalising) {
  const StereoDownmix downmix(kFiveOneSide);
  // Frame 0: centre alone. 1: surround left alone. 2: LFE alone. 3: front
  // plus centre above full scale. 4: the same below.
  const std::vector<double> fl = {0, 0, 0, 30000, -30000};
  const std::vector<double> fr = {0, 0, 0, 100, -100};
  const std::vector<double> fc = {10000, 0, 0, 10000, -10000};
  const std::vector<double> lfe = {0, 0, 32767, 0, 0};
  const std::vector<double> sl = {0, 20000, 0, 0, 0};
  const std::vector<double> sr = {0, 0, 0, 0, 0};
  std::int64_t clipped = 0;
  const std::vector<std::int16_t> out = MixRows(downmix, {fl, fr, fc, lfe, sl, sr}, &clipped);
  const std::vector<std::int16_t> expected = {7071,   7071,  // 10000 / sqrt 2
                                              14142,  0,     // 20000 / sqrt 2, left only
                                              0,      0,     // LFE dropped
                                              32767,  7171,  // 30000 + 7071 clipped; 100 + 7071
                                              -32768, -7171};
  EXPECT_EQ(out, expected);
  EXPECT_EQ(clipped, 2);
}

TEST(StereoDownmixTest, NonFiniteSamplesGiveSilenceRatherThanUndefinedConversions) {
  // Float streams can carry any bit pattern. An infinity meets a zero gain
  // on its way to the other channel, which makes both sums NaN.
  const StereoDownmix downmix(kFiveOneSide);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> fl = {nan, inf, 0};
  const std::vector<double> fr = {0, -inf, nan};
  const std::vector<double> none = {0, 0, 0};
  std::int64_t clipped = 0;
  const std::vector<std::int16_t> out =
      MixRows(downmix, {fl, fr, none, none, none, none}, &clipped);
  EXPECT_EQ(out, (std::vector<std::int16_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(clipped, 0);
}

TEST(StereoDownmixTest, DescribesWhatIsDone) {
  EXPECT_EQ(StereoDownmix(kFiveOneSide).Describe(),
            "FL>L, FR>R, FC>L+R -3 dB, LFE dropped, SL>L -3 dB, SR>R -3 dB");
}

// Decoded frames of every common sample format land on the 16-bit scale.
TEST(DecodedSamplesTest, FormatsLandOnTheSixteenBitScale) {
  struct Case {
    AVSampleFormat format;
    std::function<void(AVFrame&)> fill;  // channel 0: +0.5 full scale, channel 1: -0.25
  };
  const std::vector<Case> cases = {{AV_SAMPLE_FMT_S16,
                                    [](AVFrame& f) {
                                      auto* s = reinterpret_cast<std::int16_t*>(f.data[0]);
                                      s[0] = 16384;
                                      s[1] = -8192;
                                    }},
                                   {AV_SAMPLE_FMT_S16P,
                                    [](AVFrame& f) {
                                      reinterpret_cast<std::int16_t*>(f.data[0])[0] = 16384;
                                      reinterpret_cast<std::int16_t*>(f.data[1])[0] = -8192;
                                    }},
                                   {AV_SAMPLE_FMT_S32P,
                                    [](AVFrame& f) {
                                      reinterpret_cast<std::int32_t*>(f.data[0])[0] = 1 << 30;
                                      reinterpret_cast<std::int32_t*>(f.data[1])[0] = -(1 << 29);
                                    }},
                                   {AV_SAMPLE_FMT_FLTP,
                                    [](AVFrame& f) {
                                      reinterpret_cast<float*>(f.data[0])[0] = 0.5f;
                                      reinterpret_cast<float*>(f.data[1])[0] = -0.25f;
                                    }},
                                   {AV_SAMPLE_FMT_DBL,
                                    [](AVFrame& f) {
                                      auto* s = reinterpret_cast<double*>(f.data[0]);
                                      s[0] = 0.5;
                                      s[1] = -0.25;
                                    }},
                                   {AV_SAMPLE_FMT_U8P, [](AVFrame& f) {
                                      f.data[0][0] = 192;
                                      f.data[1][0] = 96;
                                    }}};
  for (const Case& c : cases) {
    AVFrame* frame = av_frame_alloc();
    ASSERT_NE(frame, nullptr);
    frame->format = c.format;
    frame->nb_samples = 1;
    av_channel_layout_default(&frame->ch_layout, 2);
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    c.fill(*frame);
    std::vector<std::vector<double>> planes;
    ASSERT_TRUE(ReadSamplesAsDouble(*frame, planes)) << c.format;
    ASSERT_EQ(planes.size(), 2u);
    EXPECT_EQ(planes[0].at(0), 16384.0) << av_get_sample_fmt_name(c.format);
    EXPECT_EQ(planes[1].at(0), -8192.0) << av_get_sample_fmt_name(c.format);
    av_frame_free(&frame);
  }
}

}  // namespace
}  // namespace tessaly::cut
