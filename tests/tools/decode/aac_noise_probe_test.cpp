// SPDX-License-Identifier: MIT
// The AAC frames that prove a chunk left the noise generator alone, and the
// reading of the stream's configuration that decides whether they fit it.
#include "tools/decode/aac_noise_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tools/decode/bit_writer.h"
#include "tools/decode/ffmpeg_handles.h"

namespace tessaly::cut {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Config = std::array<std::uint8_t, 2>;

TEST(BitWriterTest, WritesTheHighestBitFirstAndPadsTheLastByteWithZeros) {
  struct Case {
    std::vector<std::pair<std::uint32_t, int>> puts;  // value, bits
    Bytes expected;
  };
  const Case cases[] = {
      {{{1, 1}}, {0x80}},
      {{{0xFF, 8}}, {0xFF}},
      {{{0b101, 3}, {0b11111, 5}}, {0xBF}},
      {{{0x1FF, 9}}, {0xFF, 0x80}},
      {{{7, 3}, {0, 4}, {1, 1}, {0xABC, 12}}, {0xE1, 0xAB, 0xC0}},
      {{{0xF0, 4}}, {0x00}},  // only the low bits count
  };
  for (const Case& c : cases) {
    BitWriter bits;
    for (const auto& [value, count] : c.puts) bits.Put(value, count);
    EXPECT_EQ(bits.Bytes(), c.expected);
  }
}

TEST(AdtsConfigTest, ReadsProfileRateAndChannelsFromTheHeader) {
  struct Case {
    const char* name;
    Bytes packet;
    std::optional<Config> expected;
  };
  const Case cases[] = {
      // AAC-LC, 48 kHz (index 3), two channels: AudioSpecificConfig 11 90.
      {"mpeg4_lc_48k_stereo", {0xFF, 0xF1, 0x4C, 0x80, 0x2E, 0x7F, 0xFC}, Config{0x11, 0x90}},
      {"mpeg2_lc_44k1_mono", {0xFF, 0xF9, 0x50, 0x40, 0x2E, 0x7F, 0xFC}, Config{0x12, 0x08}},
      {"too_short", {0xFF, 0xF1, 0x4C, 0x80, 0x2E, 0x7F}, std::nullopt},
      {"no_sync_word", {0xFF, 0xE1, 0x4C, 0x80, 0x2E, 0x7F, 0xFC}, std::nullopt},
      {"layer_not_zero", {0xFF, 0xF3, 0x4C, 0x80, 0x2E, 0x7F, 0xFC}, std::nullopt},
      {"raw_block", {0x21, 0x10, 0x04, 0x60, 0x8C, 0x1C, 0x00}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AdtsConfig(c.packet), c.expected);
  }
}

TEST(PlainLowComplexityChannelsTest, OnlyPlainAacLcWithOneOrTwoChannelsFits) {
  struct Case {
    const char* name;
    Config config;
    int channels;
  };
  const Case cases[] = {
      {"lc_48k_stereo", {0x11, 0x90}, 2},    {"lc_48k_mono", {0x11, 0x88}, 1},
      {"lc_44k1_stereo", {0x12, 0x10}, 2},   {"lc_960_sample_frames", {0x11, 0x94}, 0},
      {"he_aac", {0x29, 0x90}, 0},           {"main_profile", {0x09, 0x90}, 0},
      {"lc_5_1", {0x11, 0xB0}, 0},           {"lc_channels_in_program_config", {0x11, 0x80}, 0},
      {"lc_rate_index_12", {0x16, 0x10}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlainLowComplexityChannels(c.config), c.channels);
  }
}

// FFmpeg's AAC decoder, told the configuration up front, decoding `blocks`;
// the samples of the last frame.
std::vector<float> DecodeLast(const Config& config, const std::vector<Bytes>& blocks) {
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_AAC);
  if (decoder == nullptr) return {};
  CodecHandle codec(avcodec_alloc_context3(decoder));
  FrameHandle frame(av_frame_alloc());
  PacketHandle packet(av_packet_alloc());
  if (!codec || !frame || !packet) return {};
  codec->extradata = static_cast<std::uint8_t*>(av_mallocz(2 + AV_INPUT_BUFFER_PADDING_SIZE));
  std::memcpy(codec->extradata, config.data(), 2);
  codec->extradata_size = 2;
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return {};
  std::vector<float> samples;
  for (const Bytes& block : blocks) {
    if (av_new_packet(packet.get(), static_cast<int>(block.size())) < 0) return {};
    std::memcpy(packet->data, block.data(), block.size());
    EXPECT_GE(avcodec_send_packet(codec.get(), packet.get()), 0);
    av_packet_unref(packet.get());
    while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
      EXPECT_EQ(frame->format, AV_SAMPLE_FMT_FLTP);
      EXPECT_EQ(frame->nb_samples, kAacFrameSamples);
      samples.clear();
      for (int channel = 0; channel < frame->ch_layout.nb_channels; ++channel) {
        const auto* plane = reinterpret_cast<const float*>(frame->extended_data[channel]);
        samples.insert(samples.end(), plane, plane + frame->nb_samples);
      }
      av_frame_unref(frame.get());
    }
  }
  return samples;
}

TEST(ProbeBlockTest, DecodesToSilenceOrToNoiseAsAsked) {
  struct Case {
    const char* name;
    int channels;
    Config config;
  };
  const Case cases[] = {{"mono_48k", 1, {0x11, 0x88}},
                        {"stereo_48k", 2, {0x11, 0x90}},
                        {"stereo_44k1", 2, {0x12, 0x10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes silence = ProbeBlock(c.channels, false);
    const Bytes noise = ProbeBlock(c.channels, true);
    // A single channel element (0) or a channel pair (1), first in the block.
    ASSERT_FALSE(silence.empty());
    EXPECT_EQ(silence[0] >> 5, c.channels == 1 ? 0 : 1);
    EXPECT_EQ(noise[0] >> 5, c.channels == 1 ? 0 : 1);

    const std::vector<float> quiet = DecodeLast(c.config, {silence});
    ASSERT_EQ(quiet.size(), static_cast<std::size_t>(c.channels * kAacFrameSamples));
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](float s) { return s == 0.0f; }));

    const std::vector<float> noisy = DecodeLast(c.config, {silence, noise});
    ASSERT_EQ(noisy.size(), static_cast<std::size_t>(c.channels * kAacFrameSamples));
    const float peak = std::abs(*std::max_element(
        noisy.begin(), noisy.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
    // Audible noise, well below full scale.
    EXPECT_GT(peak, 1e-6f);
    EXPECT_LT(peak, 0.5f);
  }
}

}  // namespace
}  // namespace tessaly::cut
