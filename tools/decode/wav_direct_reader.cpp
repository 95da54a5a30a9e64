// SPDX-License-Identifier: MIT
#include "tools/decode/wav_direct_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

#include "tools/decode/audio_stream_ranking.h"

namespace tessaly::cut {
namespace {

constexpr std::int64_t kBytesPerFrame = 4;
// A header that takes longer than this to reach its samples is left to the
// demuxer.
constexpr int kMostChunksBeforeSamples = 64;
// How much of the samples the demuxer looks at for a compressed stream
// wrapped as PCM (IEC 61937, as from an S/PDIF output).
constexpr std::size_t kWrappedStreamProbe = 1 << 16;

class Descriptor {
 public:
  explicit Descriptor(const std::string& path)
      : descriptor_(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC)) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  // Reads exactly `bytes.size()` bytes at `offset`; false when the file has
  // fewer.
  bool ReadAt(std::int64_t offset, std::span<unsigned char> bytes) const {
    std::size_t done = 0;
    while (descriptor_ >= 0 && done < bytes.size()) {
      const ssize_t got = ::pread(descriptor_, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return descriptor_ >= 0;
  }

 private:
  int descriptor_;
};

std::uint32_t Little32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t Little16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

bool Named(const unsigned char* id, std::string_view name) {
  return std::memcmp(id, name.data(), 4) == 0;
}

// A format chunk of plain PCM (tag 1, no extensible header), 16-bit stereo
// at 44100 or 48000 Hz; its rate, or 0.
std::uint32_t PcmRateOf(const Descriptor& file, std::int64_t offset, std::uint32_t size) {
  if (size != 16 && size != 18) return 0;
  std::array<unsigned char, 16> format{};
  if (!file.ReadAt(offset, format)) return 0;
  const std::uint16_t tag = Little16(&format[0]);
  const std::uint16_t channels = Little16(&format[2]);
  const std::uint32_t rate = Little32(&format[4]);
  const std::uint32_t byteRate = Little32(&format[8]);
  const std::uint16_t blockAlign = Little16(&format[12]);
  const std::uint16_t bits = Little16(&format[14]);
  const bool plain = tag == 1 && channels == 2 && (rate == 44100 || rate == 48000) &&
                     byteRate == rate * kBytesPerFrame && blockAlign == kBytesPerFrame &&
                     bits == 16;
  return plain ? rate : 0;
}

// Whether the first samples hold the sync words of a compressed stream
// wrapped as PCM, in either byte order, which the demuxer would unwrap.
bool HoldsWrappedStream(const Descriptor& file, std::int64_t offset, std::int64_t bytes) {
  std::vector<unsigned char> head(
      static_cast<std::size_t>(std::min<std::int64_t>(bytes, kWrappedStreamProbe)));
  if (!file.ReadAt(offset, head)) return true;
  constexpr std::array<unsigned char, 4> kSync{0x72, 0xF8, 0x1F, 0x4E};
  constexpr std::array<unsigned char, 4> kSwappedSync{0xF8, 0x72, 0x4E, 0x1F};
  return std::search(head.begin(), head.end(), kSync.begin(), kSync.end()) != head.end() ||
         std::search(head.begin(), head.end(), kSwappedSync.begin(), kSwappedSync.end()) !=
             head.end();
}

}  // namespace

std::optional<WavSamples> DirectWavSamples(const std::string& path, unsigned long long fileBytes,
                                           bool toEndOfFile) {
  if constexpr (std::endian::native != std::endian::little) return std::nullopt;
  const Descriptor file(path);
  std::array<unsigned char, 12> riff{};
  if (!file.ReadAt(0, riff) || !Named(&riff[0], "RIFF") || !Named(&riff[8], "WAVE")) {
    return std::nullopt;
  }
  const auto total = static_cast<std::int64_t>(fileBytes);
  std::uint32_t rate = 0;
  std::int64_t at = 12;
  for (int chunk = 0; chunk < kMostChunksBeforeSamples; ++chunk) {
    std::array<unsigned char, 8> header{};
    if (!file.ReadAt(at, header)) return std::nullopt;
    const std::uint32_t size = Little32(&header[4]);
    const std::int64_t body = at + 8;
    if (Named(&header[0], "data")) {
      if (rate == 0) return std::nullopt;  // the samples before their format
      WavSamples samples{rate, body, 0};
      if (toEndOfFile) {
        // Past what a header can describe: the samples run to the end of
        // the file, which must end on a whole frame.
        const std::int64_t bytes = total - body;
        if (bytes <= 0 || bytes % kBytesPerFrame != 0) return std::nullopt;
        samples.frames = bytes / kBytesPerFrame;
      } else {
        // A length the header leaves open (0 or all ones), or samples said
        // to go past the end of the file, leave the length to the demuxer.
        if (size == 0 || size == 0xFFFFFFFFu || body + size > total) return std::nullopt;
        samples.frames = size / kBytesPerFrame;
      }
      if (samples.frames <= 0 || HoldsWrappedStream(file, body, samples.frames * kBytesPerFrame)) {
        return std::nullopt;
      }
      return samples;
    }
    // Chunks of an odd size, and any but these few that carry no audio, are
    // left to the demuxer.
    if (size % 2 != 0) return std::nullopt;
    if (Named(&header[0], "fmt ")) {
      if (rate != 0) return std::nullopt;
      rate = PcmRateOf(file, body, size);
      if (rate == 0) return std::nullopt;
    } else if (!Named(&header[0], "fact") && !Named(&header[0], "LIST") &&
               !Named(&header[0], "JUNK")) {
      return std::nullopt;
    }
    at = body + size;
  }
  return std::nullopt;
}

std::unique_ptr<WavDirectReader> WavDirectReader::TryOpen(const InputSource& source) {
  // Only a local file (not standard input, not a recording read in pieces).
  if (source.localPath.empty() || !source.wavFrontToBack || source.ReadInPieces() || source.vdr) {
    return nullptr;
  }
  const std::optional<WavSamples> samples =
      DirectWavSamples(source.localPath, source.fileBytes, source.wavToEnd);
  if (!samples) return nullptr;
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(source.localPath.c_str(), "rb"));
  if (!file) return nullptr;
  // Unbuffered: each read goes from the file straight into the caller's buffer.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  if (std::fseek(file.get(), static_cast<long>(samples->offset), SEEK_SET) != 0) return nullptr;

  // What the demuxer and decoder report for such a file.
  AudioStreamInfo info;
  info.streamIndex = 0;
  const AudioStreamCandidate only{0, "pcm_s16le", "stereo", 2, static_cast<int>(samples->rate)};
  const std::optional<AudioStreamChoice> choice =
      RankAudioStreams({only}, [](const std::vector<int>& indices) { return indices.front(); });
  info.streamChoice = choice ? choice->reason : std::string();
  info.codecName = "pcm_s16le";
  info.inputRate = static_cast<int>(samples->rate);
  info.inputChannels = 2;
  info.inputLayout = "stereo";
  info.inputSampleFormat = "s16";
  info.deliveredRate = samples->rate;
  const double bitRate = static_cast<double>(samples->rate) * kBytesPerFrame * 8;
  info.durationSeconds = source.wavToEnd ? static_cast<double>(source.fileBytes) * 8.0 / bitRate
                                         : static_cast<double>(samples->frames) *
                                               (1.0 / static_cast<double>(samples->rate));
  return std::unique_ptr<WavDirectReader>(
      new WavDirectReader(std::move(file), *samples, std::move(info)));
}

WavDirectReader::WavDirectReader(std::unique_ptr<std::FILE, CloseFile> file,
                                 const WavSamples& samples, AudioStreamInfo info)
    : file_(std::move(file)),
      framesLeft_(samples.frames),
      info_(std::move(info)),
      timeline_(samples.rate) {}

std::size_t WavDirectReader::Read(std::span<std::int16_t> interleaved) {
  const auto wanted =
      static_cast<std::size_t>(std::min<std::int64_t>(framesLeft_, interleaved.size() / 2));
  if (wanted == 0) return 0;
  const std::size_t got = std::fread(interleaved.data(), kBytesPerFrame, wanted, file_.get());
  framesLeft_ -= static_cast<std::int64_t>(got);
  framesDelivered_ += static_cast<std::int64_t>(got);
  if (got < wanted) {
    if (std::ferror(file_.get()) != 0) {
      readError_ = "reading stopped early: the file could not be read";
    }
    framesLeft_ = 0;  // a short file ends here
  }
  return got;
}

}  // namespace tessaly::cut
