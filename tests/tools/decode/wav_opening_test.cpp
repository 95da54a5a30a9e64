// SPDX-License-Identifier: MIT
// How WAV files whose header and size disagree are opened and read.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "tests/support/temporary_directory.h"
#include "tools/decode/audio_decoder.h"
#include "tools/decode/wav_direct_reader.h"

namespace tessaly::cut {
namespace {

namespace fs = std::filesystem;
using test::TemporaryDirectory;

constexpr std::uint32_t kRate = 48000;

void PutLittleEndian(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// A 16-bit stereo WAV whose data chunk claims `declaredFrames` and which
// holds `heldFrames` of a non-zero pattern after its 44-byte header.
fs::path WriteWav(const fs::path& path, std::uint32_t declaredFrames, std::uint32_t heldFrames) {
  std::string bytes = "RIFF";
  PutLittleEndian(bytes, 36 + declaredFrames * 4, 4);
  bytes += "WAVEfmt ";
  PutLittleEndian(bytes, 16, 4);
  PutLittleEndian(bytes, 1, 2);  // PCM
  PutLittleEndian(bytes, 2, 2);
  PutLittleEndian(bytes, kRate, 4);
  PutLittleEndian(bytes, kRate * 4, 4);
  PutLittleEndian(bytes, 4, 2);
  PutLittleEndian(bytes, 16, 2);
  bytes += "data";
  PutLittleEndian(bytes, declaredFrames * 4, 4);
  for (std::uint32_t i = 0; i < heldFrames * 2; ++i) {
    PutLittleEndian(bytes, 1000 + i % 7, 2);
  }
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::int64_t FramesReadFrom(AudioDecoder& decoder) {
  std::vector<std::int16_t> buffer(2 * 4096);
  std::int64_t frames = 0;
  while (const std::size_t got = decoder.Read(buffer)) {
    frames += static_cast<std::int64_t>(got);
  }
  return frames;
}

// Gigabytes of zeros after the data chunk (sparse: they take no room). A
// WAV demuxer that may seek walks them eight bytes at a time looking for
// trailing chunks; read front to back, the data chunk is all there is.
class TrailingZerosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWav(path_, kRate, kRate);
    fs::resize_file(path_, 3'500'000'000ull);
  }
  TemporaryDirectory directory_;
  fs::path path_ = directory_.Path() / "trailing.wav";
};

TEST_F(TrailingZerosTest, OpensAtOnceAndDeliversTheDataChunk) {
  const auto opened = AudioDecoder::Open(path_.string(), std::nullopt);
  ASSERT_TRUE(opened) << opened.error;
  AudioDecoder& decoder = **opened.value;
  EXPECT_EQ(decoder.Info().durationSeconds, 1.0);
  EXPECT_EQ(FramesReadFrom(decoder), kRate);
}

TEST_F(TrailingZerosTest, OpeningWithSeekingIsGivenUpAtTheTimeLimit) {
  InputSource source = LocalInputSource(path_.string());
  ASSERT_TRUE(source.wavFrontToBack);
  source.wavFrontToBack = false;
  source.openTimeLimit = std::chrono::seconds(1);
  const auto opened = AudioDecoder::Open(source, std::nullopt);
  EXPECT_FALSE(opened);
  EXPECT_EQ(opened.error, "opening took longer than 1 s; given up");
}

TEST(WavLengthTest, ReadsToTheDeclaredEndOrPastIt) {
  const TemporaryDirectory directory;
  const fs::path path = WriteWav(directory.Path() / "longer.wav", kRate / 2, 3 * kRate / 2);
  InputSource source = LocalInputSource(path.string());
  ASSERT_TRUE(source.wavFrontToBack);
  ASSERT_FALSE(source.wavToEnd);
  auto declared = AudioDecoder::Open(source, std::nullopt);
  ASSERT_TRUE(declared) << declared.error;
  EXPECT_EQ(FramesReadFrom(**declared.value), kRate / 2);

  // As a file past 4 GiB is read: to its end, the length estimated from its size.
  source.wavToEnd = true;
  auto toEnd = AudioDecoder::Open(source, std::nullopt);
  ASSERT_TRUE(toEnd) << toEnd.error;
  EXPECT_NEAR((*toEnd.value)->Info().durationSeconds, 1.5, 0.001);
  EXPECT_EQ(FramesReadFrom(**toEnd.value), 3 * kRate / 2);
}

struct Delivered {
  std::vector<std::int16_t> pcm;
  std::int64_t decodeErrors = 0;
  std::string readError;
};

Delivered ReadAllFrom(const InputSource& source) {
  Delivered delivered;
  auto opened = AudioDecoder::Open(source, std::nullopt);
  EXPECT_TRUE(opened) << opened.error;
  if (!opened) return delivered;
  AudioDecoder& decoder = **opened.value;
  std::vector<std::int16_t> buffer(2 * 1000);
  while (const std::size_t got = decoder.Read(buffer)) {
    delivered.pcm.insert(delivered.pcm.end(), buffer.begin(),
                         buffer.begin() + static_cast<std::ptrdiff_t>(2 * got));
  }
  delivered.decodeErrors = decoder.DecodeErrors();
  delivered.readError = decoder.ReadError();
  return delivered;
}

// A file past 4 GiB is read to its end straight from the file, as the
// demuxer would read it: the same samples, and the same complaint about a
// last frame cut short.
TEST(WavLengthTest, ReadToItsEndTheFileGivesWhatTheDemuxerGives) {
  struct Case {
    const char* name;
    std::uint32_t declaredFrames;
    std::uint32_t heldFrames;
    std::uintmax_t extraBytes;  // after the whole frames
  };
  for (const Case& c : {Case{"header short of the data", 1000, 30000, 0},
                        Case{"header past the data", 40000, 30000, 0},
                        Case{"last frame cut short", 1000, 30000, 2}}) {
    SCOPED_TRACE(c.name);
    const TemporaryDirectory directory;
    const fs::path path = WriteWav(directory.Path() / "big.wav", c.declaredFrames, c.heldFrames);
    fs::resize_file(path, fs::file_size(path) + c.extraBytes);
    InputSource direct = LocalInputSource(path.string());
    direct.wavToEnd = true;  // as a file past 4 GiB is opened
    InputSource demuxed = direct;
    demuxed.localPath.clear();  // no file to read straight from: the demuxer reads it
    const Delivered straight = ReadAllFrom(direct);
    const Delivered reference = ReadAllFrom(demuxed);
    EXPECT_EQ(straight.pcm.size(), 2u * c.heldFrames);
    EXPECT_EQ(straight.pcm, reference.pcm);
    EXPECT_EQ(straight.decodeErrors, reference.decodeErrors);
    EXPECT_EQ(straight.readError, reference.readError);
  }
}

// The reader straight from the file takes a file past 4 GiB too, to its
// last whole frame, whatever length its header claims.
TEST(WavDirectReaderTest, ReadsAFileLargerThanItsHeaderToItsEnd) {
  struct Case {
    const char* name;
    std::uint32_t declaredFrames;
    std::uintmax_t extraBytes;
    std::int64_t expectedFrames;  // -1: not read straight from the file
  };
  constexpr std::uint32_t kHeld = 30000;
  for (const Case& c :
       {Case{"header short of the data", 1000, 0, kHeld},
        Case{"header past the data", 40000, 0, kHeld}, Case{"last frame cut short", 1000, 2, -1}}) {
    SCOPED_TRACE(c.name);
    const TemporaryDirectory directory;
    const fs::path path = WriteWav(directory.Path() / "big.wav", c.declaredFrames, kHeld);
    fs::resize_file(path, fs::file_size(path) + c.extraBytes);
    InputSource source = LocalInputSource(path.string());
    source.wavToEnd = true;
    std::unique_ptr<WavDirectReader> reader = WavDirectReader::TryOpen(source);
    if (c.expectedFrames < 0) {
      EXPECT_EQ(reader, nullptr);
      continue;
    }
    ASSERT_NE(reader, nullptr);
    std::vector<std::int16_t> buffer(2 * 4096);
    std::int64_t frames = 0;
    std::int16_t last = 0;
    while (const std::size_t got = reader->Read(buffer)) {
      frames += static_cast<std::int64_t>(got);
      last = buffer[2 * got - 1];
    }
    EXPECT_EQ(frames, c.expectedFrames);
    EXPECT_EQ(last, 1000 + (2 * kHeld - 1) % 7);  // the file's last sample
    EXPECT_TRUE(reader->ReadError().empty());
  }
}

TEST(LocalInputTest, ANameLikeAUrlIsTheFileOfThatName) {
  const TemporaryDirectory directory;
  for (const std::string name : {"pipe:0", "concat:a.wav|a.wav", "file:x.wav"}) {
    const fs::path path = WriteWav(directory.Path() / name, kRate / 10, kRate / 10);
    const auto opened = AudioDecoder::Open(path.string(), std::nullopt);
    ASSERT_TRUE(opened) << name << ": " << opened.error;
    EXPECT_EQ(FramesReadFrom(**opened.value), kRate / 10) << name;
  }
  const auto concatenation =
      AudioDecoder::Open("concat:" + (directory.Path() / "pipe:0").string(), std::nullopt);
  EXPECT_FALSE(concatenation);
  EXPECT_EQ(concatenation.error, "cannot open: No such file or directory");
}

}  // namespace
}  // namespace tessaly::cut
