// SPDX-License-Identifier: MIT
#include "tools/decode/audio_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "tests/support/temporary_directory.h"
#include "tests/tools/media_files.h"
#include "tools/tessaly-cut/conversion_wording.h"

namespace tessaly::cut {
namespace {

using test::TemporaryDirectory;

// Everything the decoder delivers, read in chunks of `chunkFrames`.
std::vector<std::int16_t> DecodeAll(AudioDecoder& decoder, std::size_t chunkFrames = 4800) {
  std::vector<std::int16_t> all;
  std::vector<std::int16_t> chunk(2 * chunkFrames);
  while (const std::size_t frames = decoder.Read(chunk)) {
    all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(2 * frames));
  }
  return all;
}

std::unique_ptr<AudioDecoder> OpenOrFail(const std::filesystem::path& path,
                                         std::optional<int> stream = {}) {
  auto opened = AudioDecoder::Open(path.string(), stream);
  EXPECT_TRUE(opened) << path << ": " << opened.error;
  return opened ? std::move(*opened.value) : nullptr;
}

struct BitExactCase {
  std::uint32_t rate;
  const char* container;                     // file name suffix
  std::vector<std::string> ffmpegArguments;  // empty: the WAV itself
};

void PrintTo(const BitExactCase& c, std::ostream* out) {
  *out << c.rate << " Hz " << c.container;
}

class BitExactDeliveryTest : public ::testing::TestWithParam<BitExactCase> {};

TEST_P(BitExactDeliveryTest, SixteenBitStereoPassesUnchanged) {
  const BitExactCase& c = GetParam();
  const TemporaryDirectory directory;
  const std::vector<std::int16_t> source = test::TestSignal(c.rate, 2, c.rate * 3 + 123);
  const auto wav = directory.Path() / "source.wav";
  test::WriteWav(wav, c.rate, 2, source);
  auto input = wav;
  if (!c.ffmpegArguments.empty()) {
    if (test::FfmpegProgram().empty()) {
      GTEST_SKIP() << "the ffmpeg program is not installed";
    }
    input = directory.Path() / (std::string("copy") + c.container);
    ASSERT_TRUE(test::Transcode(wav, c.ffmpegArguments, input));
  }
  const auto decoder = OpenOrFail(input);
  ASSERT_TRUE(decoder);
  const AudioStreamInfo& info = decoder->Info();
  EXPECT_EQ(info.deliveredRate, c.rate);
  EXPECT_FALSE(info.resampled);
  EXPECT_FALSE(info.downmixed);
  EXPECT_FALSE(info.monoDuplicated);
  EXPECT_FALSE(info.sampleFormatConverted);
  EXPECT_EQ(ConversionNotice(info), "");
  const std::vector<std::int16_t> delivered = DecodeAll(*decoder, 1001);
  ASSERT_EQ(delivered.size(), source.size());
  EXPECT_TRUE(delivered == source) << "samples differ";
  EXPECT_EQ(decoder->FramesDelivered(), static_cast<std::int64_t>(source.size() / 2));
  EXPECT_EQ(decoder->DecodeErrors(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, BitExactDeliveryTest,
    ::testing::Values(BitExactCase{44100, ".wav", {}}, BitExactCase{48000, ".wav", {}},
                      BitExactCase{44100, ".flac", {"-c:a", "flac"}},
                      BitExactCase{48000, ".flac", {"-c:a", "flac"}},
                      BitExactCase{48000, ".mkv", {"-c:a", "copy"}},
                      BitExactCase{44100, ".mov", {"-c:a", "copy", "-f", "mov"}}));

TEST(AudioDecoderTest, ChunkSizeDoesNotChangeTheAudio) {
  const TemporaryDirectory directory;
  const auto wav = directory.Path() / "a.wav";
  test::WriteWav(wav, 48000, 2, test::TestSignal(48000, 2, 20000));
  const auto whole = OpenOrFail(wav);
  const auto pieces = OpenOrFail(wav);
  ASSERT_TRUE(whole && pieces);
  EXPECT_EQ(DecodeAll(*whole, 1 << 20), DecodeAll(*pieces, 7));
}

// What is done to audio that does not reach the filter as it is, and what
// comes out: each case a WAV file (transcoded where `transcode` says).
struct ConversionCase {
  std::string name;
  int rate = 48000;
  int channels = 2;
  std::size_t frames = 0;
  std::vector<std::string> transcode = {};  // ffmpeg arguments; none: the WAV itself
  std::uint32_t deliveredRate = 48000;
  bool monoDuplicated = false;
  bool resampled = false;
  bool downmixed = false;
  bool sampleFormatConverted = false;
  std::string notice = {};  // "{layout}" stands for the input's channel layout
  std::size_t deliveredFrames = 0;
  std::size_t frameTolerance = 0;  // a resampler's edges
  enum class Samples { kChanged, kUnchanged, kOnBothChannels } samples = Samples::kChanged;
};

void PrintTo(const ConversionCase& c, std::ostream* out) {
  *out << c.name;
}

class AudioConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(AudioConversionTest, ConvertsAsTheStreamNeeds) {
  const ConversionCase& c = GetParam();
  if (!c.transcode.empty() && test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto wav = directory.Path() / "source.wav";
  const std::vector<std::int16_t> source = test::TestSignal(c.rate, c.channels, c.frames);
  test::WriteWav(wav, c.rate, c.channels, source);
  auto input = wav;
  if (!c.transcode.empty()) {
    input = directory.Path() / "coded.wav";
    ASSERT_TRUE(test::Transcode(wav, c.transcode, input));
  }
  const auto decoder = OpenOrFail(input);
  ASSERT_TRUE(decoder);
  const AudioStreamInfo& info = decoder->Info();
  EXPECT_EQ(info.inputRate, c.rate);
  EXPECT_EQ(info.inputChannels, c.channels);
  EXPECT_EQ(info.deliveredRate, c.deliveredRate);
  EXPECT_EQ(info.monoDuplicated, c.monoDuplicated);
  EXPECT_EQ(info.resampled, c.resampled);
  EXPECT_EQ(info.downmixed, c.downmixed);
  EXPECT_EQ(info.sampleFormatConverted, c.sampleFormatConverted);
  std::string notice = c.notice;
  if (const std::size_t at = notice.find("{layout}"); at != std::string::npos) {
    notice.replace(at, 8, info.inputLayout);
  }
  EXPECT_EQ(ConversionNotice(info), notice);
  const std::vector<std::int16_t> delivered = DecodeAll(*decoder);
  EXPECT_NEAR(static_cast<double>(delivered.size() / 2), static_cast<double>(c.deliveredFrames),
              static_cast<double>(c.frameTolerance));
  switch (c.samples) {
    case ConversionCase::Samples::kChanged:
      break;
    case ConversionCase::Samples::kUnchanged:
      EXPECT_EQ(delivered, source);
      break;
    case ConversionCase::Samples::kOnBothChannels:
      ASSERT_EQ(delivered.size(), 2 * source.size());
      for (std::size_t i = 0; i < source.size(); ++i) {
        ASSERT_EQ(delivered[2 * i], source[i]) << i;
        ASSERT_EQ(delivered[2 * i + 1], source[i]) << i;
      }
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioConversionTest,
    ::testing::Values(ConversionCase{.name = "mono_on_both_channels",
                                     .rate = 44100,
                                     .channels = 1,
                                     .frames = 30000,
                                     .deliveredRate = 44100,
                                     .monoDuplicated = true,
                                     .notice = "playing mono audio on both channels",
                                     .deliveredFrames = 30000,
                                     .samples = ConversionCase::Samples::kOnBothChannels},
                      // Two seconds in, two seconds out.
                      ConversionCase{.name = "other_rate_resampled",
                                     .rate = 32000,
                                     .frames = 64000,
                                     .resampled = true,
                                     .notice = "resampling 32000 Hz to 48000 Hz",
                                     .deliveredFrames = 96000,
                                     .frameTolerance = 64},
                      ConversionCase{.name = "surround_downmixed",
                                     .channels = 6,
                                     .frames = 9600,
                                     .downmixed = true,
                                     .notice = "downmixing {layout} to stereo",
                                     .deliveredFrames = 9600},
                      // 16-bit values survive the trip through float exactly.
                      ConversionCase{.name = "float_converted_without_resampling",
                                     .frames = 4800,
                                     .transcode = {"-c:a", "pcm_f32le"},
                                     .sampleFormatConverted = true,
                                     .deliveredFrames = 4800,
                                     .samples = ConversionCase::Samples::kUnchanged}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(AudioDecoderTest, PicksTheAudioOfAFileWithVideo) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto wav = directory.Path() / "a.wav";
  test::WriteWav(wav, 48000, 2, test::TestSignal(48000, 2, 48000));
  const auto ts = directory.Path() / "tv.ts";
  const auto ffmpeg = test::FfmpegProgram();
  ASSERT_EQ(test::RunProgram({ffmpeg, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=size=64x48:rate=25:duration=1", "-i", wav.string(), "-c:v",
                              "mpeg2video", "-c:a", "mp2", "-b:a", "192k", ts.string()})
                .exitCode,
            0);
  const auto decoder = OpenOrFail(ts);
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->Info().streamIndex, 1);
  EXPECT_EQ(decoder->Info().codecName, "mp2float");
  EXPECT_EQ(decoder->Info().deliveredRate, 48000u);
  EXPECT_NEAR(static_cast<double>(DecodeAll(*decoder).size() / 2), 48000.0, 1152.0);

  const auto video = AudioDecoder::Open(ts.string(), 0);
  EXPECT_FALSE(video);
  EXPECT_EQ(video.error, "stream 0 is not an audio stream");
  const auto missing = AudioDecoder::Open(ts.string(), 7);
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.error, "there is no stream 7 (the file has 2)");
  EXPECT_TRUE(AudioDecoder::Open(ts.string(), 1));
}

TEST(AudioDecoderTest, DamagedTransportStreamIsDecodedAroundTheDamage) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto wav = directory.Path() / "a.wav";
  test::WriteWav(wav, 48000, 2, test::TestSignal(48000, 2, 48000 * 4));
  const auto ts = directory.Path() / "damaged.ts";
  ASSERT_TRUE(test::Transcode(wav, {"-c:a", "mp2", "-b:a", "192k", "-f", "mpegts"}, ts));
  {
    // Overwrite stretches of the middle with junk, as a weak signal would.
    std::fstream file(ts, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0, std::ios::end);
    const auto size = static_cast<std::int64_t>(file.tellg());
    std::uint32_t junk = 99;
    for (std::int64_t at = size / 4; at < size * 3 / 4; at += 4000) {
      file.seekp(at);
      for (int i = 0; i < 600; ++i) {
        junk = junk * 1103515245u + 12345u;
        file.put(static_cast<char>(junk >> 24));
      }
    }
  }
  const auto decoder = OpenOrFail(ts);
  ASSERT_TRUE(decoder);
  const std::size_t frames = DecodeAll(*decoder).size() / 2;
  EXPECT_GT(decoder->DecodeErrors(), 0);
  EXPECT_GT(frames, 48000u * 2) << "the undamaged audio still arrives";
}

struct OpenFailureCase {
  const char* name;
  const char* contents;  // nullptr: the file does not exist
  const char* expectedError;
};

void PrintTo(const OpenFailureCase& c, std::ostream* out) {
  *out << c.name;
}

class AudioDecoderOpenFailureTest : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(AudioDecoderOpenFailureTest, ClearReason) {
  const TemporaryDirectory directory;
  auto path = directory.Path() / GetParam().name;
  if (GetParam().contents != nullptr) {
    path = directory.Write(GetParam().name, GetParam().contents);
  }
  const auto opened = AudioDecoder::Open(path.string(), std::nullopt);
  EXPECT_FALSE(opened);
  EXPECT_EQ(opened.error, GetParam().expectedError);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AudioDecoderOpenFailureTest,
    ::testing::Values(OpenFailureCase{"missing.ts", nullptr,
                                      "cannot open: No such file or directory"},
                      OpenFailureCase{"notes.ts", "this is not a recording\n",
                                      "not a media file FFmpeg can read"},
                      OpenFailureCase{"empty.wav", "", "not a media file FFmpeg can read"}));

TEST(AudioDecoderTest, VideoOnlyFileHasNoAudioStream) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto ts = directory.Path() / "video.ts";
  ASSERT_EQ(
      test::RunProgram({test::FfmpegProgram(), "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=64x48:rate=25:duration=1", "-c:v", "mpeg2video", ts.string()})
          .exitCode,
      0);
  const auto opened = AudioDecoder::Open(ts.string(), std::nullopt);
  EXPECT_FALSE(opened);
  EXPECT_EQ(opened.error, "no audio stream");
}

}  // namespace
}  // namespace tessaly::cut

namespace tessaly::cut {
namespace {

// A WAV of what the filter takes is read straight from the file: exactly its
// samples, read in blocks of any size, and nothing of a chunk that follows
// the samples; a file cut short mid-sample ends with its last whole frame.
TEST(WavDirectReadingTest, DeliversExactlyTheSamplesWhateverFollowsThem) {
  const TemporaryDirectory directory;
  const std::vector<std::int16_t> source = test::TestSignal(44100, 2, 44100 + 77);
  const auto wav = directory.Path() / "tagged.wav";
  test::WriteWav(wav, 44100, 2, source);
  {
    // A trailing LIST chunk, as tagging programs write one after the data.
    std::ofstream file(wav, std::ios::binary | std::ios::app);
    const char chunk[] = {'L', 'I', 'S', 'T', 8, 0, 0, 0, 'I', 'N', 'F', 'O', 'a', 'b', 'c', 'd'};
    file.write(chunk, sizeof chunk);
  }
  for (const std::size_t block : {std::size_t{1}, std::size_t{4410}, std::size_t{100000}}) {
    SCOPED_TRACE(block);
    const auto decoder = OpenOrFail(wav);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->Info().codecName, "pcm_s16le");
    EXPECT_EQ(decoder->Info().deliveredRate, 44100u);
    EXPECT_EQ(decoder->Info().inputSampleFormat, "s16");
    EXPECT_FALSE(decoder->Info().sampleFormatConverted);
    EXPECT_EQ(DecodeAll(*decoder, block), source);
    EXPECT_EQ(decoder->FramesDelivered(), 44100 + 77);
    EXPECT_EQ(decoder->DecodeErrors(), 0);
    EXPECT_EQ(decoder->ReadError(), "");
  }

  const auto shortened = directory.Path() / "short.wav";
  test::WriteWav(shortened, 48000, 2, source);
  std::filesystem::resize_file(shortened, std::filesystem::file_size(shortened) - 4 * 1000 - 3);
  const auto decoder = OpenOrFail(shortened);
  ASSERT_TRUE(decoder);
  const std::vector<std::int16_t> delivered = DecodeAll(*decoder);
  ASSERT_EQ(delivered.size(), source.size() - 2 * 1001);
  EXPECT_TRUE(std::equal(delivered.begin(), delivered.end(), source.begin()));
}

// Six channels (5.1: FL FR FC LFE BL BR) with `stereo` in the fronts and the
// other channels from `others(frame, channel)`.
std::vector<std::int16_t> FiveOne(const std::vector<std::int16_t>& stereo,
                                  const std::function<std::int16_t(std::size_t, int)>& others) {
  const std::size_t frames = stereo.size() / 2;
  std::vector<std::int16_t> six(6 * frames);
  for (std::size_t n = 0; n < frames; ++n) {
    six[6 * n] = stereo[2 * n];
    six[6 * n + 1] = stereo[2 * n + 1];
    for (int c = 2; c < 6; ++c) {
      six[6 * n + static_cast<std::size_t>(c)] = others(n, c);
    }
  }
  return six;
}

TEST(AudioDecoderDownmixTest, StereoInTheFrontsOfFiveOneArrivesUnchanged) {
  for (const std::uint32_t rate : {48000u, 32000u}) {
    const TemporaryDirectory directory;
    const std::vector<std::int16_t> stereo = test::TestSignal(rate, 2, rate + 777);
    const auto two = directory.Path() / "two.wav";
    const auto six = directory.Path() / "six.wav";
    test::WriteWav(two, rate, 2, stereo);
    test::WriteWav(six, rate, 6, FiveOne(stereo, [](std::size_t, int) { return 0; }));
    const auto fromTwo = OpenOrFail(two);
    const auto fromSix = OpenOrFail(six);
    ASSERT_TRUE(fromTwo && fromSix);
    EXPECT_TRUE(fromSix->Info().downmixed);
    EXPECT_EQ(fromSix->Info().downmix,
              "FL>L, FR>R, FC>L+R -3 dB, LFE dropped, BL>L -3 dB, BR>R -3 dB");
    EXPECT_NE(DescribeConversion(fromSix->Info()).find("not normalised"), std::string::npos);
    const std::vector<std::int16_t> expected = DecodeAll(*fromTwo);
    if (rate == 48000) {
      EXPECT_EQ(expected, stereo);
    }
    EXPECT_TRUE(DecodeAll(*fromSix, 999) == expected) << rate << " Hz";
  }
}

TEST(AudioDecoderDownmixTest, CentreAndSurroundsAtMinusThreeLfeDroppedClipped) {
  const TemporaryDirectory directory;
  const std::size_t frames = 4800;
  const std::vector<std::int16_t> silent(2 * frames, 0);
  // FC 20000, LFE full scale, BL 10000, BR -30000; fronts silent but for
  // frame 0, where FL = 30000 pushes the left side past full scale.
  std::vector<std::int16_t> six = FiveOne(silent, [](std::size_t, int c) -> std::int16_t {
    return c == 2 ? 20000 : c == 3 ? 32767 : c == 4 ? 10000 : -30000;
  });
  six[0] = 30000;
  const auto wav = directory.Path() / "six.wav";
  test::WriteWav(wav, 48000, 6, six);
  const auto decoder = OpenOrFail(wav);
  ASSERT_TRUE(decoder);
  const std::vector<std::int16_t> out = DecodeAll(*decoder);
  ASSERT_EQ(out.size(), 2 * frames);
  const double k = 1.0 / std::sqrt(2.0);
  EXPECT_EQ(out[0], 32767) << "30000 + (20000 + 10000) / sqrt 2 clips";
  EXPECT_EQ(out[2], static_cast<std::int16_t>(std::lround((20000 + 10000) * k)));
  EXPECT_EQ(out[3], static_cast<std::int16_t>(std::lround((20000 - 30000) * k)));
}

TEST(AudioStreamChoiceTest, StereoMp2IsPreferredToTheFirstListedHigherRate51Ac3) {
  if (test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "the ffmpeg program is not installed";
  }
  const TemporaryDirectory directory;
  const auto wav = directory.Path() / "s.wav";
  const auto ts = directory.Path() / "dvb.ts";
  test::WriteWav(wav, 48000, 2, test::TestSignal(48000, 2, 48000 * 2));
  ASSERT_TRUE(test::Transcode(
      wav,
      {"-filter_complex", "[0:a]pan=5.1(side)|FL=c0|FR=c1|FC<0.5*c0+0.5*c1|SL=c0|SR=c1[six]",
       "-map", "[six]", "-map", "0:a", "-c:a:0", "ac3", "-b:a:0", "448k", "-c:a:1", "mp2", "-b:a:1",
       "192k", "-f", "mpegts"},
      ts));
  const auto chosen = OpenOrFail(ts);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->Info().streamIndex, 1);
  EXPECT_EQ(chosen->Info().codecName.substr(0, 3), "mp2");
  EXPECT_FALSE(chosen->Info().downmixed);
  const std::string& reason = chosen->Info().streamChoice;
  EXPECT_NE(reason.find("#1 (mp2, stereo, 48000 Hz) chosen: its 2 channels at 48000 Hz reach "
                        "the filter unconverted"),
            std::string::npos)
      << reason;
  EXPECT_NE(reason.find("FFmpeg's best stream would be #0 (ac3, 5.1(side), 48000 Hz)"),
            std::string::npos)
      << reason;
  const auto requested = OpenOrFail(ts, 0);
  ASSERT_TRUE(requested);
  EXPECT_EQ(requested->Info().streamIndex, 0);
  EXPECT_TRUE(requested->Info().downmixed) << "--audio-stream still overrides";
}

}  // namespace
}  // namespace tessaly::cut
