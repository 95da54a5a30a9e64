// SPDX-License-Identifier: MIT
#include "tools/decode/demuxer_opening.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "tools/decode/ffmpeg_text.h"

namespace tessaly::cut {
namespace {

// The demuxer options `source` asks for, into `settings`; the demuxer to use
// when it is not to be guessed (null otherwise).
const AVInputFormat* DemuxerSettings(const InputSource& source, AVDictionary** settings) {
  av_dict_set(settings, "protocol_whitelist", source.protocolWhitelist.c_str(), 0);
  const AVInputFormat* format = nullptr;
  if (source.wavFrontToBack) {
    av_dict_set(settings, "seekable", "0", 0);
    // The header says all there is to know; finding the streams must not
    // read past a short data chunk into whatever follows it.
    format = av_find_input_format("wav");
    av_dict_set(settings, "probesize", "4096", 0);
  }
  if (source.wavToEnd) {
    av_dict_set(settings, "ignore_length", "1", 0);
  }
  return format;
}

// A raw audio stream carries its format in every frame header, so finding
// it needs a few frames, not the default five megabytes: of frames of a few
// bytes each those would be a million packets held in memory (some 300 MB)
// before the first is decoded. A quarter of a megabyte holds a hundred frames
// of the largest AC-3 and thousands of AAC.
constexpr std::int64_t kRawAudioProbeBytes = 256 * 1024;

bool IsRawAudio(const AVInputFormat& format) {
  for (const char* name : {"aac", "ac3", "eac3", "mp3", "loas"}) {
    if (std::strcmp(format.name, name) == 0) return true;
  }
  return false;
}

std::string OpeningTookTooLong(std::chrono::milliseconds limit) {
  return "opening took longer than " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
         " s; given up";
}

}  // namespace

Result<OpenedDemuxer> OpenDemuxer(const InputSource& source) {
  using Opening = Result<OpenedDemuxer>;
  OpenedDemuxer opened{std::make_unique<OpenDeadline>(), nullptr, nullptr};
  if (source.ReadInPieces()) {
    Result<std::unique_ptr<PieceReader>> reader =
        PieceReader::Open(source.Pieces(), source.following);
    if (!reader) return Opening::Failure(std::move(reader.error));
    opened.pieces = std::move(*reader.value);
  }
  AVFormatContext* rawFormat = avformat_alloc_context();
  if (rawFormat == nullptr) {
    return Opening::Failure("out of memory");
  }
  if (opened.pieces) {
    rawFormat->pb = opened.pieces->Context();
    rawFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
  }
  rawFormat->interrupt_callback = opened.deadline->Callback();
  opened.deadline->Arm(source.openTimeLimit);
  AVDictionary* settings = nullptr;
  const AVInputFormat* format = DemuxerSettings(source, &settings);
  const int code =
      avformat_open_input(&rawFormat, opened.pieces ? "" : source.url.c_str(), format, &settings);
  av_dict_free(&settings);
  // An interrupted demuxer may also give up quietly and return what it had.
  if (opened.deadline->Passed()) {
    if (code >= 0) {
      avformat_close_input(&rawFormat);
    }
    return Opening::Failure(OpeningTookTooLong(source.openTimeLimit));
  }
  if (code < 0) {
    return Opening::Failure(code == AVERROR_INVALIDDATA ? "not a media file FFmpeg can read"
                                                        : "cannot open: " + ErrorText(code));
  }
  opened.format.reset(rawFormat);
  if (rawFormat->iformat != nullptr && IsRawAudio(*rawFormat->iformat)) {
    rawFormat->probesize = std::min(rawFormat->probesize, kRawAudioProbeBytes);
  }
  const int found = avformat_find_stream_info(opened.format.get(), nullptr);
  if (opened.deadline->Passed()) {
    return Opening::Failure(OpeningTookTooLong(source.openTimeLimit));
  }
  if (found < 0) {
    return Opening::Failure("cannot read the streams of the file: " + ErrorText(found));
  }
  opened.deadline->Disarm();
  return Opening::Success(std::move(opened));
}

}  // namespace tessaly::cut
