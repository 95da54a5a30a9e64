// SPDX-License-Identifier: MIT
#include "tools/decode/stereo_downmix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "tools/decode/decoded_samples.h"
#include "tools/decode/ffmpeg_handles.h"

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
    FrameHandle frame(av_frame_alloc());
    ASSERT_NE(frame, nullptr);
    frame->format = c.format;
    frame->nb_samples = 1;
    av_channel_layout_default(&frame->ch_layout, 2);
    ASSERT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    c.fill(*frame);
    const std::optional<DecodedSamples> samples = DecodedSamples::Of(*frame);
    ASSERT_TRUE(samples.has_value()) << c.format;
    ASSERT_EQ(samples->Channels(), 2);
    ASSERT_EQ(samples->Frames(), 1u);
    double value = 0.0;
    samples->Read(0, 0, 1, &value);
    EXPECT_EQ(value, 16384.0) << av_get_sample_fmt_name(c.format);
    samples->Read(1, 0, 1, &value);
    EXPECT_EQ(value, -8192.0) << av_get_sample_fmt_name(c.format);
  }
}

TEST(DecodedSamplesTest, RefusesFormatsItDoesNotKnow) {
  AVFrame frame{};
  frame.format = AV_SAMPLE_FMT_NONE;
  EXPECT_FALSE(DecodedSamples::Of(frame).has_value());
}

// The downmix as one sample at a time would do it: each sample converted on
// its own, the products summed in channel order, rounded by nearbyint and
// clipped. The block-wise, vectorised mix must give the same bits.
double ReferenceSample(AVSampleFormat packed, const std::uint8_t* bytes) {
  const auto load = [bytes](auto value) {
    std::memcpy(&value, bytes, sizeof value);
    return value;
  };
  switch (packed) {
    case AV_SAMPLE_FMT_U8:
      return (static_cast<double>(*bytes) - 128.0) * 256.0;
    case AV_SAMPLE_FMT_S16:
      return load(std::int16_t{});
    case AV_SAMPLE_FMT_S32:
      return load(std::int32_t{}) / 65536.0;
    case AV_SAMPLE_FMT_S64:
      return static_cast<double>(load(std::int64_t{})) / 281474976710656.0;
    case AV_SAMPLE_FMT_FLT:
      return static_cast<double>(load(float{})) * 32768.0;
    default:
      return load(double{}) * 32768.0;
  }
}

std::vector<std::int16_t> ReferenceMix(const AVFrame& frame, std::int64_t& clipped) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const AVSampleFormat packed = av_get_packed_sample_fmt(format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const int channels = frame.ch_layout.nb_channels;
  const auto width = static_cast<std::size_t>(av_get_bytes_per_sample(packed));
  std::vector<StereoGains> gains;
  for (const AVChannel channel : ChannelsOf(frame.ch_layout))
    gains.push_back(DownmixGains(channel));
  const auto round = [&clipped](double value) -> std::int16_t {
    if (std::isnan(value)) return 0;
    const double rounded = std::nearbyint(value);
    if (rounded > 32767.0 || rounded < -32768.0) ++clipped;
    return static_cast<std::int16_t>(std::clamp(rounded, -32768.0, 32767.0));
  };
  std::vector<std::int16_t> out;
  for (int i = 0; i < frame.nb_samples; ++i) {
    double left = 0.0;
    double right = 0.0;
    for (int c = 0; c < channels; ++c) {
      const std::uint8_t* bytes =
          planar ? frame.extended_data[c] + static_cast<std::size_t>(i) * width
                 : frame.extended_data[0] + (static_cast<std::size_t>(i) * channels + c) * width;
      const double sample = ReferenceSample(packed, bytes);
      left += gains[static_cast<std::size_t>(c)].left * sample;
      right += gains[static_cast<std::size_t>(c)].right * sample;
    }
    out.push_back(round(left));
    out.push_back(round(right));
  }
  return out;
}

// Sample values that probe the edges: full scale both ways, halves that
// round to even, values far past the 16-bit range, and for float formats
// NaN, infinities, negative zero and subnormals; the rest random.
void FillProbingSamples(AVFrame& frame, std::mt19937_64& random) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const AVSampleFormat packed = av_get_packed_sample_fmt(format);
  const int planes = av_sample_fmt_is_planar(format) != 0 ? frame.ch_layout.nb_channels : 1;
  const std::size_t perPlane = static_cast<std::size_t>(frame.nb_samples) *
                               static_cast<std::size_t>(frame.ch_layout.nb_channels / planes);
  const double specials[] = {0.5 / 32768,
                             1.5 / 32768,
                             -2.5 / 32768,
                             32767.5 / 32768,
                             -32768.5 / 32768,
                             1.0,
                             -1.0,
                             7.0,
                             -0.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min(),
                             1e300};
  std::uniform_real_distribution<double> level(-1.6, 1.6);
  for (int p = 0; p < planes; ++p) {
    std::uint8_t* bytes = frame.extended_data[p];
    for (std::size_t i = 0; i < perPlane; ++i) {
      const bool special = random() % 8 == 0;
      const double value = special ? specials[random() % std::size(specials)] : level(random);
      const std::uint64_t bits = random();
      switch (packed) {
        case AV_SAMPLE_FMT_U8:
          bytes[i] = static_cast<std::uint8_t>(bits);
          break;
        case AV_SAMPLE_FMT_S16: {
          const auto sample =
              static_cast<std::int16_t>(special ? (bits % 2 ? 32767 : -32768) : bits);
          std::memcpy(bytes + 2 * i, &sample, 2);
          break;
        }
        case AV_SAMPLE_FMT_S32: {
          // Odd multiples of 2^15 are the halves of the 16-bit scale.
          const auto sample = static_cast<std::int32_t>(
              special ? (static_cast<std::int32_t>(bits % 64) * 2 + 1) << 15
                      : static_cast<std::int32_t>(bits));
          std::memcpy(bytes + 4 * i, &sample, 4);
          break;
        }
        case AV_SAMPLE_FMT_S64: {
          const auto sample = static_cast<std::int64_t>(bits);
          std::memcpy(bytes + 8 * i, &sample, 8);
          break;
        }
        case AV_SAMPLE_FMT_FLT: {
          const auto sample = static_cast<float>(value);
          std::memcpy(bytes + 4 * i, &sample, 4);
          break;
        }
        default:
          std::memcpy(bytes + 8 * i, &value, 8);
          break;
      }
    }
  }
}

TEST(StereoDownmixTest, BlockwiseMixGivesTheSamplesOfOneSampleAtATime) {
  const std::vector<AVSampleFormat> formats = {
      AV_SAMPLE_FMT_U8,  AV_SAMPLE_FMT_U8P,  AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P,
      AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_S32P, AV_SAMPLE_FMT_S64, AV_SAMPLE_FMT_S64P,
      AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_DBL, AV_SAMPLE_FMT_DBLP};
  struct Layout {
    const char* name;
    std::uint64_t mask;  // 0: six channels of no stated order, as a plain WAV gives
  };
  const std::vector<Layout> layouts = {
      {"5.1", AV_CH_LAYOUT_5POINT1}, {"5.1(back)", AV_CH_LAYOUT_5POINT1_BACK},
      {"7.1", AV_CH_LAYOUT_7POINT1}, {"3.0", AV_CH_LAYOUT_SURROUND},
      {"quad", AV_CH_LAYOUT_QUAD},   {"6 unnamed", 0}};
  // An AC-3 frame, one that ends inside a block, and a single frame.
  const int lengths[] = {1536, 1000, 1};
  std::mt19937_64 random(20240611);
  for (const Layout& layout : layouts) {
    for (const AVSampleFormat format : formats) {
      for (const int length : lengths) {
        SCOPED_TRACE(std::string(layout.name) + " " + av_get_sample_fmt_name(format) + " " +
                     std::to_string(length));
        FrameHandle frame(av_frame_alloc());
        ASSERT_NE(frame, nullptr);
        frame->format = format;
        frame->nb_samples = length;
        if (layout.mask == 0) {
          frame->ch_layout.order = AV_CHANNEL_ORDER_UNSPEC;
          frame->ch_layout.nb_channels = 6;
        } else {
          ASSERT_EQ(av_channel_layout_from_mask(&frame->ch_layout, layout.mask), 0);
        }
        ASSERT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
        FillProbingSamples(*frame, random);
        std::int64_t expectedClipped = 0;
        const std::vector<std::int16_t> expected = ReferenceMix(*frame, expectedClipped);

        const std::optional<DecodedSamples> samples = DecodedSamples::Of(*frame);
        ASSERT_TRUE(samples.has_value());
        for (const MixVariant variant : SupportedMixVariants()) {
          SCOPED_TRACE("variant " + std::to_string(static_cast<int>(variant)));
          const StereoDownmix downmix(ChannelsOf(frame->ch_layout), variant);
          std::vector<std::int16_t> out = {111, -111};  // appended to, never overwritten
          const std::int64_t clipped = downmix.Mix(*samples, out);
          ASSERT_EQ(out.size(), expected.size() + 2);
          EXPECT_EQ(out[0], 111);
          EXPECT_EQ(out[1], -111);
          EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + 2));
          EXPECT_EQ(clipped, expectedClipped);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessaly::cut
