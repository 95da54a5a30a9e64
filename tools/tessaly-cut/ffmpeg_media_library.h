// SPDX-License-Identifier: MIT
// MediaLibrary with FFmpeg's libraries linked in: what the media module
// holds, and what tests run against.
#pragma once

#include "tools/tessaly-cut/media_library.h"

namespace tessaly::cut {

class FfmpegMediaLibrary final : public MediaLibrary {
 public:
  Result<std::unique_ptr<AudioDecoder>> OpenDecoder(const InputSource& source,
                                                    std::optional<int> audioStream,
                                                    int decodeThreads) const override;
  VideoSpan VideoSpanNow(const InputSource& source) const override;
  std::optional<std::string> ServiceName(const std::string& recording) const override;
  Result<std::unique_ptr<fingerprint::AudioFingerprinter>> Fingerprinter(
      std::uint32_t sampleRate) const override;
  Result<std::vector<std::string>> WriteRemuxedRecordings(
      const CutOptions& options, const AnalysisReport& report) const override;
};

}  // namespace tessaly::cut
