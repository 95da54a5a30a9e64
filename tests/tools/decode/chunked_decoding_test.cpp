// SPDX-License-Identifier: MIT
// Decoding one stream in chunks on several threads delivers exactly the
// audio of one sequential decode, for the codecs where that holds, damage
// included (for AC-3 and AAC the first damaged chunk hands over to the
// decoder's sequential decode, and so does the first AAC chunk that
// substitutes noise); the others are decoded sequentially whatever is asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/support/temporary_directory.h"
#include "tests/tools/media_files.h"
#include "tools/decode/audio_decoder.h"
#include "tools/decode/chunked_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tessaly::cut {
namespace {

using test::TemporaryDirectory;

template <typename Source>
std::vector<std::int16_t> ReadAll(Source& source) {
  std::vector<std::int16_t> all;
  std::vector<std::int16_t> block(2 * 4800);
  while (const std::size_t frames = source.Read(block)) {
    all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * frames));
  }
  return all;
}

struct Decoded {
  std::vector<std::int16_t> pcm;
  std::int64_t errors = 0;
  std::string codec;
};

Decoded DecodeWithThreads(const std::filesystem::path& path, int threads) {
  std::string error;
  const auto decoder = AudioDecoder::Open(path.string(), std::nullopt, error, threads);
  EXPECT_TRUE(decoder) << error;
  if (!decoder) return {};
  Decoded decoded;
  decoded.pcm = ReadAll(*decoder);
  decoded.errors = decoder->DecodeErrors();
  decoded.codec = decoder->Info().codecName;
  return decoded;
}

// Overwrites stretches of the middle of a file with junk, as a weak signal would.
void Damage(const std::filesystem::path& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(0, std::ios::end);
  const auto size = static_cast<std::int64_t>(file.tellg());
  std::uint32_t junk = 7;
  for (std::int64_t at = size / 5; at < size * 4 / 5; at += 9000) {
    file.seekp(at);
    for (int i = 0; i < 700; ++i) {
      junk = junk * 1103515245u + 12345u;
      file.put(static_cast<char>(junk >> 24));
    }
  }
}

struct ChunkCase {
  const char* name;
  int channels;
  std::vector<std::string> encode;  // ffmpeg arguments after the input
  const char* suffix;
  bool chunked;  // decoded in chunks when threads are asked for
  bool damaged;
  // The chunks hand over to one sequential decode from some chunk on: damage in AC-3 or
  // AAC, or AAC noise substitution.
  bool handsOver;
};

void PrintTo(const ChunkCase& c, std::ostream* out) {
  *out << c.name;
}

class ChunkedDecodingTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkedDecodingTest, DeliversTheAudioOfOneSequentialDecode) {
  const ChunkCase& c = GetParam();
  if (test::FfmpegProgram().empty()) GTEST_SKIP() << "the ffmpeg program is not installed";
  const TemporaryDirectory directory;
  const auto wav = directory.Path() / "source.wav";
  test::WriteWav(wav, 48000, c.channels, test::TestSignal(48000, c.channels, 48000 * 25));
  const auto input = directory.Path() / (std::string("coded") + c.suffix);
  ASSERT_TRUE(test::Transcode(wav, c.encode, input));
  if (c.damaged) Damage(input);

  const Decoded sequential = DecodeWithThreads(input, 1);
  ASSERT_GT(sequential.pcm.size(), 2u * 48000 * 20);
  if (c.damaged) {
    EXPECT_GT(sequential.errors, 0);
  }
  for (const int threads : {2, 7}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    const Decoded parallel = DecodeWithThreads(input, threads);
    EXPECT_EQ(parallel.codec, sequential.codec);
    EXPECT_EQ(parallel.errors, sequential.errors);
    ASSERT_EQ(parallel.pcm.size(), sequential.pcm.size());
    EXPECT_TRUE(parallel.pcm == sequential.pcm);
  }
  if (!c.chunked) return;
  // Short chunks put many boundaries (and, in a damaged file, some damage
  // right at a boundary) into a short file.
  const AVCodec* decoder = avcodec_find_decoder_by_name(sequential.codec.c_str());
  ASSERT_NE(decoder, nullptr);
  for (const std::size_t chunkPackets : {std::size_t{1}, std::size_t{2}, std::size_t{37}}) {
    for (const int threads : {2, 7}) {
      SCOPED_TRACE(testing::Message()
                   << chunkPackets << " packets a chunk, " << threads << " threads");
      auto opened = ChunkedDecoder::Open(LocalInputSource(input.string()), 0, *decoder, 48000,
                                         threads, chunkPackets);
      ASSERT_TRUE(opened) << opened.error;
      const std::unique_ptr<ChunkedDecoder> chunked = std::move(*opened.value);
      const std::vector<std::int16_t> pcm = ReadAll(*chunked);
      const std::optional<ChunkedDecoder::Handover> handover = chunked->HandedOver();
      ASSERT_EQ(handover.has_value(), c.handsOver);
      if (handover) {
        // The chunks stop at a chunk's first packet, with the audio before it
        // delivered exactly; the sequential decode goes on from there.
        EXPECT_EQ(handover->packet % static_cast<std::int64_t>(chunkPackets), 0);
        EXPECT_EQ(2 * handover->frames, static_cast<std::int64_t>(pcm.size()));
        ASSERT_LT(pcm.size(), sequential.pcm.size());
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), sequential.pcm.begin()));
        continue;
      }
      EXPECT_EQ(chunked->DecodeErrors(), sequential.errors);
      ASSERT_EQ(pcm.size(), sequential.pcm.size());
      EXPECT_TRUE(pcm == sequential.pcm);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, ChunkedDecodingTest,
    ::testing::Values(
        ChunkCase{.name = "mp2_ts",
                  .channels = 2,
                  .encode = {"-c:a", "mp2", "-b:a", "192k", "-f", "mpegts"},
                  .suffix = ".ts",
                  .chunked = true,
                  .damaged = false,
                  .handsOver = false},
        ChunkCase{.name = "mp2_ts_damaged",
                  .channels = 2,
                  .encode = {"-c:a", "mp2", "-b:a", "192k", "-f", "mpegts"},
                  .suffix = ".ts",
                  .chunked = true,
                  .damaged = true,
                  .handsOver = false},
        ChunkCase{.name = "ac3_ts",
                  .channels = 2,
                  .encode = {"-c:a", "ac3", "-b:a", "192k", "-f", "mpegts"},
                  .suffix = ".ts",
                  .chunked = true,
                  .damaged = false,
                  .handsOver = false},
        ChunkCase{.name = "ac3_51_ts",
                  .channels = 6,
                  .encode = {"-c:a", "ac3", "-b:a", "384k", "-f", "mpegts"},
                  .suffix = ".ts",
                  .chunked = true,
                  .damaged = false,
                  .handsOver = false},
        ChunkCase{.name = "ac3_ts_damaged",
                  .channels = 2,
                  .encode = {"-c:a", "ac3", "-b:a", "192k", "-f", "mpegts"},
                  .suffix = ".ts",
                  .chunked = true,
                  .damaged = true,
                  .handsOver = true},
        // The same rate as with noise substitution below, which alone makes
        // the difference.
        ChunkCase{.name = "aac_mkv",
                  .channels = 2,
                  .encode = {"-c:a", "aac", "-b:a", "64k", "-aac_pns", "0"},
                  .suffix = ".mkv",
                  .chunked = true,
                  .damaged = false,
                  .handsOver = false},
        ChunkCase{.name = "aac_mono_ts",
                  .channels = 1,
                  .encode = {"-c:a", "aac", "-b:a", "96k", "-aac_pns", "0", "-f", "mpegts"},
                  .suffix = ".ts",
                  .chunked = true,
                  .damaged = false,
                  .handsOver = false},
        ChunkCase{.name = "aac_ts_damaged",
                  .channels = 2,
                  .encode = {"-c:a", "aac", "-b:a", "128k", "-aac_pns", "0", "-f", "mpegts"},
                  .suffix = ".ts",
                  .chunked = true,
                  .damaged = true,
                  .handsOver = true},
        ChunkCase{.name = "aac_pns_mkv",
                  .channels = 2,
                  .encode = {"-c:a", "aac", "-b:a", "64k", "-aac_pns", "1"},
                  .suffix = ".mkv",
                  .chunked = true,
                  .damaged = false,
                  .handsOver = true},
        ChunkCase{.name = "aac_pns_ts_damaged",
                  .channels = 2,
                  .encode = {"-c:a", "aac", "-b:a", "64k", "-aac_pns", "1", "-f", "mpegts"},
                  .suffix = ".ts",
                  .chunked = true,
                  .damaged = true,
                  .handsOver = true}),
    [](const testing::TestParamInfo<ChunkCase>& info) { return std::string(info.param.name); });

// A decoder that cannot be had says why; the caller then decodes in sequence.
TEST(ChunkedDecoderOpenTest, RefusalsCarryTheirReason) {
  const TemporaryDirectory directory;
  const auto wav = directory.Path() / "source.wav";
  test::WriteWav(wav, 48000, 2, test::TestSignal(48000, 2, 4800));
  const AVCodec* decoder = avcodec_find_decoder_by_name("mp2float");
  ASSERT_NE(decoder, nullptr);
  struct Case {
    std::string path;
    int stream;
    int threads;
    std::string reasonStart;
  };
  for (const Case& c : {
           Case{.path = wav.string(),
          .stream = 0,
          .threads = 1,
          .reasonStart = "decoding in chunks needs 2 threads or more, not 1"},
           Case{.path = wav.string(),
           .stream = 3,
           .threads = 2,
           .reasonStart = "the file has no stream 3"},
           Case{.path = (directory.Path() / "missing.ts").string(),
           .stream = 0,
           .threads = 2,
           .reasonStart = ""},
       }) {
    const auto opened =
        ChunkedDecoder::Open(LocalInputSource(c.path), c.stream, *decoder, 48000, c.threads);
    EXPECT_FALSE(opened) << c.path;
    EXPECT_FALSE(opened.error.empty()) << c.path;
    EXPECT_TRUE(opened.error.starts_with(c.reasonStart)) << opened.error;
  }
}

TEST(ChunkedDecoderChoiceTest, OnlyDecodersWhoseChunksJoinExactlyQualify) {
  const auto qualifies = [](const char* name, int inputRate, std::uint32_t delivered) {
    const AVCodec* decoder = avcodec_find_decoder_by_name(name);
    return decoder != nullptr &&
           ChunkedDecoder::DecodesExactlyInChunks(*decoder, inputRate, delivered);
  };
  EXPECT_TRUE(qualifies("mp2float", 48000, 48000));
  EXPECT_TRUE(qualifies("ac3", 44100, 44100));
  // AAC qualifies for a try: each chunk proves that it left the noise
  // generator of noise substitution untouched.
  EXPECT_TRUE(qualifies("aac", 48000, 48000));
  // The fixed-point MP2 decoder carries a rounding remainder through the
  // stream, MP3 its bit reservoir.
  EXPECT_FALSE(qualifies("mp2", 48000, 48000));
  EXPECT_FALSE(qualifies("mp3float", 48000, 48000));
  // A resampler carries its filter history across chunks.
  EXPECT_FALSE(qualifies("mp2float", 32000, 48000));
}

}  // namespace
}  // namespace tessaly::cut
