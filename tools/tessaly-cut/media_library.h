// SPDX-License-Identifier: MIT
// Everything tessaly-cut does with FFmpeg's libraries, behind one interface:
// decoding a recording's audio, the video's span, a transport stream's
// service name, fingerprints and the recordings --cut and --chapters-into
// write. The program loads the libraries only when an input needs one of
// these (media_module.h); a WAV file of the filter's format, --help, --version
// and a mistyped option never do. Tests and the module itself use
// FfmpegMediaLibrary, with the libraries linked in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/decode/audio_decoder.h"
#include "tools/decode/input_source.h"
#include "tools/fingerprint/audio_fingerprinter.h"
#include "tools/report/analysis_report.h"
#include "tools/report/video_span.h"
#include "tools/result/result.h"
#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {

class MediaLibrary {
 public:
  virtual ~MediaLibrary() = default;

  // An input's audio through FFmpeg (see AudioDecoder::Open); OpenAudio
  // takes a WAV file of the filter's format before it gets here.
  virtual Result<std::unique_ptr<AudioDecoder>> OpenDecoder(const InputSource& source,
                                                            std::optional<int> audioStream,
                                                            int decodeThreads) const = 0;
  // The video's span of the recording as it is now (see video_span.h).
  virtual VideoSpan VideoSpanNow(const InputSource& source) const = 0;
  // A transport stream's service name (see service_name_probe.h).
  virtual std::optional<std::string> ServiceName(const std::string& recording) const = 0;
  // Null when the rate cannot be fingerprinted.
  virtual Result<std::unique_ptr<fingerprint::AudioFingerprinter>> Fingerprinter(
      std::uint32_t sampleRate) const = 0;
  // The recordings of --cut and --chapters-into (see remuxed_recordings.h).
  virtual Result<std::vector<std::string>> WriteRemuxedRecordings(
      const CutOptions& options, const AnalysisReport& report) const = 0;
};

// The audio of `source`: a WAV file of the filter's format straight from the
// file, anything else through `media`.
Result<std::unique_ptr<AudioDecoder>> OpenAudio(const InputSource& source,
                                                std::optional<int> audioStream, int decodeThreads,
                                                const MediaLibrary& media);

}  // namespace tessaly::cut
