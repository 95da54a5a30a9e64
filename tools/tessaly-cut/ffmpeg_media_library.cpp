// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/ffmpeg_media_library.h"

#include <utility>

#include "tools/decode/ffmpeg_audio_decoder.h"
#include "tools/decode/service_name_probe.h"
#include "tools/decode/video_span.h"
#include "tools/fingerprint/parallel_fingerprinter.h"
#include "tools/tessaly-cut/remuxed_recordings.h"

namespace tessaly::cut {

Result<std::unique_ptr<AudioDecoder>> FfmpegMediaLibrary::OpenDecoder(
    const InputSource& source, std::optional<int> audioStream, int decodeThreads) const {
  return OpenFfmpegDecoder(source, audioStream, decodeThreads);
}

VideoSpan FfmpegMediaLibrary::VideoSpanNow(const InputSource& source) const {
  return cut::VideoSpanNow(source);
}

std::optional<std::string> FfmpegMediaLibrary::ServiceName(const std::string& recording) const {
  return ProbeServiceName(recording);
}

Result<std::unique_ptr<fingerprint::AudioFingerprinter>> FfmpegMediaLibrary::Fingerprinter(
    std::uint32_t sampleRate) const {
  using Made = Result<std::unique_ptr<fingerprint::AudioFingerprinter>>;
  return Made::Success(fingerprint::ParallelFingerprinter::Create(sampleRate));
}

Result<std::vector<std::string>> FfmpegMediaLibrary::WriteRemuxedRecordings(
    const CutOptions& options, const AnalysisReport& report) const {
  return cut::WriteRemuxedRecordings(options, report);
}

}  // namespace tessaly::cut
