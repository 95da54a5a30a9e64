// SPDX-License-Identifier: MIT
// The direct WAV reader reads its own header: whatever file it takes must
// give what FFmpeg's demuxer and decoder give, in every field of the
// stream's description and in every sample, and what it does not take is
// left to them.
#include "tools/decode/wav_direct_reader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temporary_directory.h"
#include "tools/decode/ffmpeg_audio_decoder.h"

namespace tessaly::cut {
namespace {

namespace fs = std::filesystem;

void Put(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

struct Format {
  std::uint16_t tag = 1;
  std::uint16_t channels = 2;
  std::uint32_t rate = 48000;
  std::uint32_t byteRate = 48000 * 4;
  std::uint16_t blockAlign = 4;
  std::uint16_t bits = 16;
  std::uint32_t size = 16;  // of the chunk: 18 adds an empty extension
};

std::string FormatChunk(const Format& f) {
  std::string bytes = "fmt ";
  Put(bytes, f.size, 4);
  Put(bytes, f.tag, 2);
  Put(bytes, f.channels, 2);
  Put(bytes, f.rate, 4);
  Put(bytes, f.byteRate, 4);
  Put(bytes, f.blockAlign, 2);
  Put(bytes, f.bits, 2);
  if (f.size >= 18) Put(bytes, 0, 2);
  bytes.append(f.size > 18 ? f.size - 18 : 0, '\0');
  return bytes;
}

std::string Chunk(const std::string& id, const std::string& body) {
  std::string bytes = id;
  Put(bytes, static_cast<std::uint32_t>(body.size()), 4);
  return bytes + body;
}

// Samples that differ from frame to frame and channel to channel.
std::string Samples(std::uint32_t bytes) {
  std::string samples;
  for (std::uint32_t i = 0; i < bytes / 2; ++i) Put(samples, (i * 7919u) & 0xFFFF, 2);
  samples.append(bytes % 2, '\x11');
  return samples;
}

struct Case {
  const char* name;
  std::string beforeData;    // the chunks between "WAVE" and "data"
  std::uint32_t dataBytes;   // the data chunk's size field
  std::uint32_t heldBytes;   // of samples in the file
  std::string samplesStart;  // replaces the first bytes of the samples
  bool direct;               // taken by the direct reader
  // The samples end on part of a frame, which the direct reader leaves
  // out, as it always has, and the decoder counts as an error.
  bool partialFrame = false;
};

fs::path Write(const fs::path& path, const Case& c) {
  std::string body = "WAVE" + c.beforeData + "data";
  Put(body, c.dataBytes, 4);
  std::string samples = Samples(c.heldBytes);
  samples.replace(0, c.samplesStart.size(), c.samplesStart);
  body += samples;
  std::string bytes = "RIFF";
  Put(bytes, static_cast<std::uint32_t>(body.size()), 4);
  bytes += body;
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

struct Read {
  AudioStreamInfo info;
  std::vector<std::int16_t> pcm;
  std::int64_t frames = 0;
  std::int64_t errors = 0;
  std::string readError;
  bool direct = false;
};

// What `opened` delivers; nothing when it failed (as the demuxer fails on
// some of the files the direct reader leaves to it).
Read ReadAll(Result<std::unique_ptr<AudioDecoder>> opened) {
  Read read;
  if (!opened) return read;
  AudioDecoder& decoder = **opened.value;
  std::vector<std::int16_t> buffer(2 * 1500);
  while (const std::size_t got = decoder.Read(buffer)) {
    read.pcm.insert(read.pcm.end(), buffer.begin(),
                    buffer.begin() + static_cast<std::ptrdiff_t>(2 * got));
  }
  read.info = decoder.Info();
  read.frames = decoder.FramesDelivered();
  read.errors = decoder.DecodeErrors();
  read.readError = decoder.ReadError();
  read.direct = decoder.ReadsStraightFromFile();
  EXPECT_TRUE(decoder.Filled().empty());
  EXPECT_EQ(decoder.Timeline().SecondsAt(0.0), 0.0);
  return read;
}

void ExpectSameInfo(const AudioStreamInfo& a, const AudioStreamInfo& b) {
  EXPECT_EQ(a.streamIndex, b.streamIndex);
  EXPECT_EQ(a.streamChoice, b.streamChoice);
  EXPECT_EQ(a.codecName, b.codecName);
  EXPECT_EQ(a.inputRate, b.inputRate);
  EXPECT_EQ(a.inputChannels, b.inputChannels);
  EXPECT_EQ(a.inputLayout, b.inputLayout);
  EXPECT_EQ(a.inputSampleFormat, b.inputSampleFormat);
  EXPECT_EQ(a.deliveredRate, b.deliveredRate);
  EXPECT_EQ(a.resampled, b.resampled);
  EXPECT_EQ(a.downmixed, b.downmixed);
  EXPECT_EQ(a.downmix, b.downmix);
  EXPECT_EQ(a.monoDuplicated, b.monoDuplicated);
  EXPECT_EQ(a.sampleFormatConverted, b.sampleFormatConverted);
  EXPECT_EQ(a.durationSeconds, b.durationSeconds);  // exactly: it reaches the results
  EXPECT_EQ(a.videoFrameRate, b.videoFrameRate);
  EXPECT_EQ(a.video.known, b.video.known);
  EXPECT_EQ(a.frameRateFromRecordingInfo, b.frameRateFromRecordingInfo);
  EXPECT_EQ(a.indexFrames, b.indexFrames);
}

TEST(WavDirectReaderTest, TakesOnlyWhatTheDemuxerReadsTheSameAndGivesWhatItGives) {
  const std::string plain = FormatChunk(Format{});
  Format at44100;
  at44100.rate = 44100;
  at44100.byteRate = 44100 * 4;
  Format extended;
  extended.size = 18;
  Format extensible;
  extensible.tag = 0xFFFE;
  Format mono;
  mono.channels = 1;
  mono.byteRate = 48000 * 2;
  mono.blockAlign = 2;
  Format oddByteRate;
  oddByteRate.byteRate = 1000;
  // As FFmpeg's muxer writes it: the name of the program that wrote it.
  const std::string info =
      Chunk("LIST", "INFOISFT" + std::string("\x0e\0\0\0", 4) + std::string("Lavf59.27.100\0", 14));
  const std::string wrapped("\x72\xF8\x1F\x4E\x01\x00\x00\x10", 8);  // a compressed stream's sync
  constexpr std::uint32_t kSecond = 48000 * 4;
  const std::vector<Case> cases = {
      {"plain", plain, kSecond, kSecond, "", true},
      {"44100 Hz", FormatChunk(at44100), 44100 * 4, 44100 * 4, "", true},
      {"format chunk with an empty extension", FormatChunk(extended), kSecond, kSecond, "", true},
      {"a LIST chunk before the samples", plain + info, kSecond, kSecond, "", true},
      {"JUNK and fact chunks",
       Chunk("JUNK", std::string(28, '\0')) + plain +
           Chunk("fact", std::string("\x00\xB8\x00\x00", 4)),
       kSecond, kSecond, "", true},
      {"samples past a partial frame", plain, kSecond + 2, kSecond + 2, "", true, true},
      {"samples that end before their length", plain, 2 * kSecond, kSecond, "", false},
      {"a length left open", plain, 0xFFFFFFFFu, kSecond, "", false},
      {"a zero length", plain, 0, kSecond, "", false},
      {"extensible format", FormatChunk(extensible), kSecond, kSecond, "", false},
      {"mono", FormatChunk(mono), kSecond, kSecond, "", false},
      {"byte rate that disagrees", FormatChunk(oddByteRate), kSecond, kSecond, "", false},
      {"samples before their format", "", kSecond, kSecond, "", false},
      {"an unknown chunk", Chunk("abcd", "xy") + plain, kSecond, kSecond, "", false},
      {"an odd-sized chunk", plain + Chunk("LIST", "INFO1"), kSecond, kSecond, "", false},
      {"a compressed stream wrapped as PCM", plain, kSecond, kSecond, wrapped, false},
  };
  const test::TemporaryDirectory directory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = Write(directory.Path() / "case.wav", c);
    const InputSource source = LocalInputSource(path.string());
    ASSERT_TRUE(source.wavFrontToBack);
    const Read straight = ReadAll(OpenAudio(source, std::nullopt, 1, OpenFfmpegDecoder));
    EXPECT_EQ(straight.direct, c.direct);
    if (!c.direct) continue;
    ASSERT_FALSE(straight.pcm.empty());
    // The same file with no direct reader in the way.
    const Read demuxed = ReadAll(OpenFfmpegDecoder(source, std::nullopt, 1));
    EXPECT_FALSE(demuxed.direct);
    ExpectSameInfo(straight.info, demuxed.info);
    EXPECT_EQ(straight.pcm, demuxed.pcm);
    EXPECT_EQ(straight.frames, demuxed.frames);
    EXPECT_EQ(straight.errors + (c.partialFrame ? 1 : 0), demuxed.errors);
    EXPECT_EQ(straight.readError, demuxed.readError);
  }
}

}  // namespace
}  // namespace tessaly::cut
