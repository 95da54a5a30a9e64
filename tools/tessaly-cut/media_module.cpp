// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/media_module.h"

#include <dlfcn.h>

#include <system_error>
#include <utility>

namespace tessaly::cut {
namespace {

using Entry = MediaLibrary* (*)();

std::string DynamicLoaderError() {
  const char* text = ::dlerror();
  return text != nullptr ? text : "unknown error";
}

}  // namespace

MediaModule::MediaModule(std::filesystem::path executableDirectory,
                         std::filesystem::path installedDirectory)
    : executableDirectory_(std::move(executableDirectory)),
      installedDirectory_(std::move(installedDirectory)) {}

const MediaLibrary* MediaModule::Library() const {
  std::call_once(loading_, [this] {
    std::error_code ignored;
    const std::filesystem::path beside = executableDirectory_ / kMediaModuleName;
    const std::filesystem::path installed =
        (executableDirectory_ / installedDirectory_ / kMediaModuleName).lexically_normal();
    const std::filesystem::path& path =
        std::filesystem::is_regular_file(beside, ignored) ? beside : installed;
    if (!std::filesystem::is_regular_file(path, ignored)) {
      error_ = "cannot find the media module " + std::string(kMediaModuleName) +
               ", which decodes everything but a WAV file of 16-bit stereo at 44100 or "
               "48000 Hz (looked next to tessaly-cut in " +
               executableDirectory_.string() + " and in " + installed.parent_path().string() + ")";
      return;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      error_ = "cannot load the media module " + path.string() + ": " + DynamicLoaderError();
      return;
    }
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kMediaModuleEntry));
    if (entry == nullptr) {
      error_ = "the media module " + path.string() + " is not one of this tessaly-cut (no " +
               kMediaModuleEntry + ")";
      ::dlclose(handle);
      return;
    }
    library_.reset(entry());
    if (!library_) {
      error_ = "the media module " + path.string() + " did not start";
    }
  });
  return library_.get();
}

Result<std::unique_ptr<AudioDecoder>> MediaModule::OpenDecoder(const InputSource& source,
                                                               std::optional<int> audioStream,
                                                               int decodeThreads) const {
  const MediaLibrary* library = Library();
  if (library == nullptr) return Result<std::unique_ptr<AudioDecoder>>::Failure(error_);
  return library->OpenDecoder(source, audioStream, decodeThreads);
}

VideoSpan MediaModule::VideoSpanNow(const InputSource& source) const {
  const MediaLibrary* library = Library();
  return library != nullptr ? library->VideoSpanNow(source) : VideoSpan{};
}

std::optional<std::string> MediaModule::ServiceName(const std::string& recording) const {
  const MediaLibrary* library = Library();
  return library != nullptr ? library->ServiceName(recording) : std::nullopt;
}

Result<std::unique_ptr<fingerprint::AudioFingerprinter>> MediaModule::Fingerprinter(
    std::uint32_t sampleRate) const {
  const MediaLibrary* library = Library();
  if (library == nullptr) {
    return Result<std::unique_ptr<fingerprint::AudioFingerprinter>>::Failure(error_);
  }
  return library->Fingerprinter(sampleRate);
}

Result<std::vector<std::string>> MediaModule::WriteRemuxedRecordings(
    const CutOptions& options, const AnalysisReport& report) const {
  const MediaLibrary* library = Library();
  if (library == nullptr) return Result<std::vector<std::string>>::Failure(error_);
  return library->WriteRemuxedRecordings(options, report);
}

}  // namespace tessaly::cut
