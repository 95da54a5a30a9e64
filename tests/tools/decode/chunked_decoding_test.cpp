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
  // Without the stretches that fill holes in the timestamps: the audio as
  // the decoder produced it, which the chunks deliver.
  std::vector<std::int16_t> decoded;
  std::int64_t errors = 0;
  std::string codec;
};

std::vector<std::int16_t> WithoutFills(const std::vector<std::int16_t>& pcm,
                                       const std::vector<AudioDecoder::FilledStretch>& filled) {
  std::vector<std::int16_t> decoded;
  std::size_t from = 0;
  for (const AudioDecoder::FilledStretch& stretch : filled) {
    const auto start = static_cast<std::size_t>(2 * stretch.position);
    decoded.insert(decoded.end(), pcm.begin() + static_cast<std::ptrdiff_t>(from),
                   pcm.begin() + static_cast<std::ptrdiff_t>(start));
    from = start + static_cast<std::size_t>(2 * stretch.frames);
  }
  decoded.insert(decoded.end(), pcm.begin() + static_cast<std::ptrdiff_t>(from), pcm.end());
  return decoded;
}

Decoded DecodeWithThreads(const std::filesystem::path& path, int threads) {
  auto opened = AudioDecoder::Open(path.string(), std::nullopt, threads);
  EXPECT_TRUE(opened) << opened.error;
  const std::unique_ptr<AudioDecoder> decoder = opened ? std::move(*opened.value) : nullptr;
  if (!decoder) return {};
  Decoded decoded;
  decoded.pcm = ReadAll(*decoder);
  decoded.decoded = WithoutFills(decoded.pcm, decoder->Filled());
  decoded.errors = decoder->DecodeErrors();
  decoded.codec = decoder->Info().codecName;
  return decoded;
}

// Overwrites stretches of the middle of a file with junk, as a weak signal
// would; `seed` picks the junk.
void Damage(const std::filesystem::path& path, std::uint32_t seed = 7) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(0, std::ios::end);
  const auto size = static_cast<std::int64_t>(file.tellg());
  std::uint32_t junk = seed;
  for (std::int64_t at = size / 5; at < size * 4 / 5; at += 9000) {
    file.seekp(at);
    for (int i = 0; i < 700; ++i) {
      junk = junk * 1103515245u + 12345u;
      file.put(static_cast<char>(junk >> 24));
    }
  }
}

// Flips single bits here and there in the middle of a file, as a receiver
// passes bit errors on; a flipped bit in a frame header can make it a header
// of another sample rate or channel mode. `seed` picks the bits.
void FlipBits(const std::filesystem::path& path, std::uint32_t seed) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(0, std::ios::end);
  const auto size = static_cast<std::int64_t>(file.tellg());
  std::uint32_t random = seed;
  const auto next = [&random] {
    random = random * 1103515245u + 12345u;
    return random >> 8;
  };
  for (std::int64_t at = size / 5; at < size * 4 / 5; at += 1 + next() % 1500) {
    file.seekg(at);
    const int byte = file.get();
    file.seekp(at);
    file.put(static_cast<char>(byte ^ (1 << (next() % 8))));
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
        ASSERT_LT(pcm.size(), sequential.decoded.size());
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), sequential.decoded.begin()));
        continue;
      }
      EXPECT_EQ(chunked->DecodeErrors(), sequential.errors);
      ASSERT_EQ(pcm.size(), sequential.decoded.size());
      EXPECT_TRUE(pcm == sequential.decoded);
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

// The first stereo frame where `got` departs from the start of `expected`,
// or -1 when it is the same.
std::int64_t FirstDifference(const std::vector<std::int16_t>& got,
                             const std::vector<std::int16_t>& expected) {
  const auto end = got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), expected.size()));
  const auto at = std::mismatch(got.begin(), end, expected.begin()).first;
  if (at == end && got.size() <= expected.size()) return -1;
  return (at - got.begin()) / 2;
}

// Chunked decoding of `input` at chunk lengths that put boundaries
// everywhere, against its `sequential` decode: the same PCM, or after a
// handover exactly its start; and through the decoder, which goes on from a
// handover, the same PCM in full.
void ExpectChunksDeliverSequentialAudio(const std::filesystem::path& input,
                                        const Decoded& sequential, bool mayHandOver) {
  const AVCodec* decoder = avcodec_find_decoder_by_name(sequential.codec.c_str());
  ASSERT_NE(decoder, nullptr);
  for (const std::size_t chunkPackets : {std::size_t{1}, std::size_t{3}, std::size_t{29}}) {
    SCOPED_TRACE(testing::Message() << chunkPackets << " packets a chunk");
    auto opened =
        ChunkedDecoder::Open(LocalInputSource(input.string()), 0, *decoder, 48000, 3, chunkPackets);
    ASSERT_TRUE(opened) << opened.error;
    const std::unique_ptr<ChunkedDecoder> chunked = std::move(*opened.value);
    const std::vector<std::int16_t> pcm = ReadAll(*chunked);
    EXPECT_EQ(FirstDifference(pcm, sequential.decoded), -1);
    if (chunked->HandedOver()) {
      EXPECT_TRUE(mayHandOver);
      continue;
    }
    EXPECT_EQ(pcm.size(), sequential.decoded.size());
    EXPECT_EQ(chunked->DecodeErrors(), sequential.errors);
  }
  const Decoded parallel = DecodeWithThreads(input, 5);
  EXPECT_EQ(parallel.errors, sequential.errors);
  EXPECT_EQ(parallel.pcm.size(), sequential.pcm.size());
  EXPECT_EQ(FirstDifference(parallel.pcm, sequential.pcm), -1);
}

// Junk in an MP2 stream can pass for frame headers of another sample rate or
// channel mode, whose audio the converter resamples or widens: what one
// decoder carries over such a frame must carry over a chunk boundary too.
class ChunkedDecodingOfDamagedMp2Test : public ::testing::TestWithParam<const char*> {};

TEST_P(ChunkedDecodingOfDamagedMp2Test, DeliversTheAudioOfOneSequentialDecodeAtEverySeed) {
  if (test::FfmpegProgram().empty()) GTEST_SKIP() << "the ffmpeg program is not installed";
  const TemporaryDirectory directory;
  const auto wav = directory.Path() / "source.wav";
  test::WriteWav(wav, 48000, 2, test::TestSignal(48000, 2, 48000 * 6));
  const std::string format = GetParam();
  const auto clean = directory.Path() / ("clean." + format);
  ASSERT_TRUE(test::Transcode(wav, {"-c:a", "mp2", "-b:a", "128k", "-f", format}, clean));
  const auto input = directory.Path() / ("damaged." + format);
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::filesystem::copy_file(clean, input, std::filesystem::copy_options::overwrite_existing);
    if (seed % 2 == 0) {
      Damage(input, seed);
    } else {
      FlipBits(input, seed);
    }
    const Decoded sequential = DecodeWithThreads(input, 1);
    ASSERT_FALSE(sequential.pcm.empty());
    ExpectChunksDeliverSequentialAudio(input, sequential, false);
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, ChunkedDecodingOfDamagedMp2Test,
                         ::testing::Values("mpegts", "mp2"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// A stream whose sample rate or channels change part of the way through
// (recordings joined end to end, a broadcast switching between 5.1 and
// stereo): the stretch at another rate is resampled, and the resampler's
// history and last samples belong to the audio around the change, on
// whichever chunk it falls; a decoder keeps the state of a channel that
// frames leave out from the last frame that had it.
struct Piece {
  std::uint32_t rate;
  int channels;
};

struct StreamChangeCase {
  const char* name;
  std::vector<std::string> encode;
  const char* suffix;
  std::vector<Piece> pieces;  // three seconds each
};

void PrintTo(const StreamChangeCase& c, std::ostream* out) {
  *out << c.name;
}

class ChunkedDecodingAcrossStreamChangesTest : public ::testing::TestWithParam<StreamChangeCase> {};

TEST_P(ChunkedDecodingAcrossStreamChangesTest, DeliversTheAudioOfOneSequentialDecode) {
  const StreamChangeCase& c = GetParam();
  if (test::FfmpegProgram().empty()) GTEST_SKIP() << "the ffmpeg program is not installed";
  const TemporaryDirectory directory;
  // Pieces encoded one by one and joined byte for byte, as a recorder
  // writes a stream that switches.
  const auto input = directory.Path() / (std::string("joined") + c.suffix);
  std::ofstream joined(input, std::ios::binary);
  for (std::size_t i = 0; i < c.pieces.size(); ++i) {
    const Piece& piece = c.pieces[i];
    const auto wav = directory.Path() / ("piece" + std::to_string(i) + ".wav");
    const auto coded = directory.Path() / ("piece" + std::to_string(i) + c.suffix);
    test::WriteWav(wav, piece.rate, piece.channels,
                   test::TestSignal(piece.rate, piece.channels, piece.rate * 3));
    ASSERT_TRUE(test::Transcode(wav, c.encode, coded));
    std::ifstream part(coded, std::ios::binary);
    joined << part.rdbuf();
  }
  joined.close();
  const Decoded sequential = DecodeWithThreads(input, 1);
  // Every piece is there, at 48000 Hz.
  ASSERT_GT(sequential.pcm.size(), 2u * 48000 * (3 * c.pieces.size() - 1));
  ExpectChunksDeliverSequentialAudio(input, sequential, true);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, ChunkedDecodingAcrossStreamChangesTest,
    ::testing::Values(
        StreamChangeCase{"mp2_ts_rates",
                         {"-c:a", "mp2", "-b:a", "192k", "-f", "mpegts"},
                         ".ts",
                         {{48000, 2}, {44100, 2}, {48000, 2}, {32000, 2}, {48000, 2}}},
        StreamChangeCase{"mp2_raw_rates",
                         {"-c:a", "mp2", "-b:a", "192k", "-f", "mp2"},
                         ".mp2",
                         {{48000, 2}, {44100, 2}, {48000, 2}, {32000, 2}, {48000, 2}}},
        StreamChangeCase{"mp2_ts_mono_stretches",
                         {"-c:a", "mp2", "-b:a", "192k", "-f", "mpegts"},
                         ".ts",
                         {{48000, 2}, {48000, 1}, {48000, 2}, {48000, 1}, {48000, 2}}},
        StreamChangeCase{"ac3_ts_rates",
                         {"-c:a", "ac3", "-b:a", "192k", "-f", "mpegts"},
                         ".ts",
                         {{48000, 2}, {44100, 2}, {48000, 2}, {32000, 2}, {48000, 2}}},
        StreamChangeCase{"ac3_raw_rates",
                         {"-c:a", "ac3", "-b:a", "192k", "-f", "ac3"},
                         ".ac3",
                         {{48000, 2}, {44100, 2}, {48000, 2}, {32000, 2}, {48000, 2}}},
        StreamChangeCase{"ac3_ts_stereo_stretches",
                         {"-c:a", "ac3", "-b:a", "384k", "-f", "mpegts"},
                         ".ts",
                         {{48000, 6}, {48000, 2}, {48000, 6}, {48000, 2}, {48000, 6}}}),
    [](const testing::TestParamInfo<StreamChangeCase>& info) {
      return std::string(info.param.name);
    });

// What is read ahead of the audio delivered is a few chunks, whatever the
// threads asked for: with as many chunks in flight as threads, a long
// recording on many threads was held in memory nearly whole.
TEST(ChunkedDecodingReadAheadTest, StaysAFewChunksWhateverTheThreadsAskedFor) {
  if (test::FfmpegProgram().empty()) GTEST_SKIP() << "the ffmpeg program is not installed";
  const TemporaryDirectory directory;
  const auto wav = directory.Path() / "source.wav";
  test::WriteWav(wav, 48000, 2, test::TestSignal(48000, 2, 48000 * 25));
  const auto input = directory.Path() / "coded.ts";
  ASSERT_TRUE(test::Transcode(wav, {"-c:a", "mp2", "-b:a", "128k", "-f", "mpegts"}, input));
  const Decoded sequential = DecodeWithThreads(input, 1);
  const AVCodec* decoder = avcodec_find_decoder_by_name(sequential.codec.c_str());
  ASSERT_NE(decoder, nullptr);
  constexpr std::size_t kPackets = 2;
  // 25 s are about 1040 packets: 520 chunks of two.
  for (const int threads : {2, 64, 256}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    auto opened = ChunkedDecoder::Open(LocalInputSource(input.string()), 0, *decoder, 48000,
                                       threads, kPackets);
    ASSERT_TRUE(opened) << opened.error;
    const std::unique_ptr<ChunkedDecoder> chunked = std::move(*opened.value);
    EXPECT_EQ(chunked->Threads(), 2);  // more only once the reader has waited on them
    std::vector<std::int16_t> pcm;
    std::vector<std::int16_t> block(2 * 1152);
    std::int64_t mostAhead = 0;
    while (const std::size_t frames = chunked->Read(block)) {
      pcm.insert(pcm.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * frames));
      const std::int64_t delivered = static_cast<std::int64_t>(pcm.size() / 2 / 1152);
      mostAhead = std::max(mostAhead, chunked->PacketsRead() - delivered);
    }
    // A chunk a thread in flight, two more queued and the one being read.
    EXPECT_LE(mostAhead,
              static_cast<std::int64_t>((ChunkedDecoder::kMaxThreads + 3) * kPackets + 1));
    EXPECT_GT(chunked->PacketsRead(), 1000);
    EXPECT_GE(chunked->Threads(), 2);
    EXPECT_LE(chunked->Threads(), std::min(threads, ChunkedDecoder::kMaxThreads));
    EXPECT_EQ(FirstDifference(pcm, sequential.decoded), -1);
    EXPECT_EQ(pcm.size(), sequential.decoded.size());
  }
}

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
