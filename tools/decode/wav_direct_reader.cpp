// SPDX-License-Identifier: MIT
#include "tools/decode/wav_direct_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace tessaly::cut {
namespace {

constexpr std::int64_t kBytesPerFrame = 4;

bool Qualifies(const AVFormatContext& format, const AVStream& stream,
               WavDirectReader::Extent extent) {
  const AVCodecParameters& codec = *stream.codecpar;
  const bool lengthKnown = extent == WavDirectReader::Extent::kToEndOfFile ||
                           (stream.duration != AV_NOPTS_VALUE && stream.duration > 0);
  return std::endian::native == std::endian::little && format.iformat != nullptr &&
         std::strcmp(format.iformat->name, "wav") == 0 && codec.codec_id == AV_CODEC_ID_PCM_S16LE &&
         codec.ch_layout.nb_channels == 2 &&
         (codec.sample_rate == 44100 || codec.sample_rate == 48000) &&
         codec.block_align == kBytesPerFrame && stream.time_base.num == 1 &&
         stream.time_base.den == codec.sample_rate && lengthKnown;
}

// The frames from `start` to the end of `file`; none when the file does not
// end on a whole frame (the demuxer then hands the decoder a short last
// packet, which it refuses, and the ordinary path says so).
std::int64_t WholeFramesToEnd(std::FILE* file, std::int64_t start) {
  struct stat status {};
  if (::fstat(::fileno(file), &status) != 0 || status.st_size <= start) return 0;
  const std::int64_t bytes = static_cast<std::int64_t>(status.st_size) - start;
  return bytes % kBytesPerFrame == 0 ? bytes / kBytesPerFrame : 0;
}

}  // namespace

std::unique_ptr<WavDirectReader> WavDirectReader::TryOpen(const std::string& path,
                                                          AVFormatContext& format, int streamIndex,
                                                          Extent extent) {
  if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= format.nb_streams) return nullptr;
  const AVStream& stream = *format.streams[streamIndex];
  if (!Qualifies(format, stream, extent)) return nullptr;
  // The first packet says where the samples begin (and that they begin at 0).
  AVPacket* packet = av_packet_alloc();
  if (packet == nullptr) return nullptr;
  std::int64_t start = -1;
  if (av_read_frame(&format, packet) == 0 && packet->stream_index == streamIndex &&
      packet->pts == 0 && packet->pos >= 0) {
    start = packet->pos;
  }
  av_packet_free(&packet);
  std::unique_ptr<std::FILE, CloseFile> file(start >= 0 ? std::fopen(path.c_str(), "rb") : nullptr);
  if (file) {
    // Unbuffered: each read goes from the file straight into the caller's buffer.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    if (std::fseek(file.get(), static_cast<long>(start), SEEK_SET) != 0) file.reset();
  }
  const std::int64_t frames = !file                            ? 0
                              : extent == Extent::kToEndOfFile ? WholeFramesToEnd(file.get(), start)
                                                               : stream.duration;
  if (frames <= 0) file.reset();
  if (!file) {
    // The ordinary path takes over from the first sample again.
    av_seek_frame(&format, streamIndex, 0, AVSEEK_FLAG_BACKWARD);
    return nullptr;
  }
  return std::unique_ptr<WavDirectReader>(new WavDirectReader(std::move(file), frames));
}

WavDirectReader::WavDirectReader(std::unique_ptr<std::FILE, CloseFile> file, std::int64_t frames)
    : file_(std::move(file)), framesLeft_(frames) {}

std::size_t WavDirectReader::Read(std::span<std::int16_t> interleaved) {
  const auto wanted =
      static_cast<std::size_t>(std::min<std::int64_t>(framesLeft_, interleaved.size() / 2));
  if (wanted == 0) return 0;
  const std::size_t got = std::fread(interleaved.data(), kBytesPerFrame, wanted, file_.get());
  framesLeft_ -= static_cast<std::int64_t>(got);
  if (got < wanted) {
    if (std::ferror(file_.get()) != 0) {
      readError_ = "reading stopped early: the file could not be read";
    }
    framesLeft_ = 0;  // a short file ends here
  }
  return got;
}

}  // namespace tessaly::cut
