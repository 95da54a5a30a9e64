// SPDX-License-Identifier: MIT
// The media module: FfmpegMediaLibrary in a private shared module of its
// own (libtessaly_media.so), which alone links FFmpeg's libraries, loaded
// with dlopen the first time an input needs it. Loading those libraries costs
// more than the whole analysis of a short WAV file, so a run that needs none
// of them (a WAV file of the filter's format, --help, --version, a mistyped
// option) never loads them.
//
// The build tree keeps the module next to tessaly-cut; an installation keeps
// it in the tool's private library directory, found from the tool's own
// directory, like the filter module.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "tools/tessaly-cut/media_library.h"

namespace tessaly::cut {

inline constexpr const char* kMediaModuleName = "libtessaly_media.so";
// The module's one exported function, which makes its MediaLibrary; its name
// changes whenever MediaLibrary does, so that a module of another build is
// refused rather than called.
inline constexpr const char* kMediaModuleEntry = "tessaly_media_library_1";

class MediaModule final : public MediaLibrary {
 public:
  // Where to look: next to the tool in `executableDirectory`, then in
  // `installedDirectory`, relative to it.
  MediaModule(std::filesystem::path executableDirectory, std::filesystem::path installedDirectory);

  Result<std::unique_ptr<AudioDecoder>> OpenDecoder(const InputSource& source,
                                                    std::optional<int> audioStream,
                                                    int decodeThreads) const override;
  VideoSpan VideoSpanNow(const InputSource& source) const override;
  std::optional<std::string> ServiceName(const std::string& recording) const override;
  Result<std::unique_ptr<fingerprint::AudioFingerprinter>> Fingerprinter(
      std::uint32_t sampleRate) const override;
  Result<std::vector<std::string>> WriteRemuxedRecordings(
      const CutOptions& options, const AnalysisReport& report) const override;

 private:
  // The module's library, loaded on the first call from any thread; null
  // with the reason in `error_` when it cannot be.
  const MediaLibrary* Library() const;

  std::filesystem::path executableDirectory_;
  std::filesystem::path installedDirectory_;
  mutable std::once_flag loading_;
  // The module stays loaded until the process ends: what it made may live
  // as long as the process.
  mutable std::unique_ptr<MediaLibrary> library_;
  mutable std::string error_;
};

}  // namespace tessaly::cut
