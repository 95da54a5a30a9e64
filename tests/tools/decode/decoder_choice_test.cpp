// SPDX-License-Identifier: MIT
#include "tools/decode/decoder_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::cut {
namespace {

TEST(DecoderChoiceTest, MpegAudioUsesTheFloatingPointDecoders) {
  struct Case {
    AVCodecID codec;
    const char* expected;
  };
  for (const Case& c : {Case{AV_CODEC_ID_MP1, "mp1float"}, Case{AV_CODEC_ID_MP2, "mp2float"},
                        Case{AV_CODEC_ID_MP3, "mp3float"}}) {
    const AVCodec* standard = avcodec_find_decoder(c.codec);
    ASSERT_NE(standard, nullptr);
    const AVCodec* chosen = FastestFaithfulDecoder(standard);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen->name), c.expected);
    EXPECT_EQ(chosen->id, c.codec);
  }
}

TEST(DecoderChoiceTest, OtherCodecsKeepTheirStandardDecoder) {
  for (const AVCodecID codec : {AV_CODEC_ID_AC3, AV_CODEC_ID_AAC, AV_CODEC_ID_PCM_S16LE,
                                AV_CODEC_ID_FLAC, AV_CODEC_ID_EAC3}) {
    const AVCodec* standard = avcodec_find_decoder(codec);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(FastestFaithfulDecoder(standard), standard) << standard->name;
  }
  EXPECT_EQ(FastestFaithfulDecoder(nullptr), nullptr);
}

}  // namespace
}  // namespace tessaly::cut
