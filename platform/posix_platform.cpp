// SPDX-License-Identifier: MIT
#include "platform/posix_platform.h"

#include <dlfcn.h>

#include <system_error>

#include "platform/path_parts.h"

namespace tessaly::platform {
namespace {

std::optional<std::filesystem::path> HostExecutable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> ModuleFile(ModuleHandle module) {
  if (module == nullptr) return HostExecutable();
  Dl_info info{};
  if (dladdr(module, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') {
    return std::nullopt;
  }
  std::filesystem::path file = info.dli_fname;
  // The loader reports the main program by the name it was started with,
  // which may carry no directory at all.
  if (!file.has_parent_path()) return HostExecutable();
  std::error_code error;
  auto absolute = std::filesystem::weakly_canonical(file, error);
  if (error) return std::nullopt;
  return absolute;
}

}  // namespace

PosixPlatform::PosixPlatform(std::filesystem::path settingsRoot)
    : store_(std::move(settingsRoot)) {}

std::optional<std::string> PosixPlatform::ComponentDirectory(ModuleHandle module) const {
  const auto file = ModuleFile(module);
  if (!file) return std::nullopt;
  const auto parts = SplitPath(file->string(), /*windowsDrives=*/false);
  if (parts.directory.empty()) return std::nullopt;
  return parts.drive + parts.directory;
}

std::optional<std::string> PosixPlatform::HostBaseName() const {
  const auto file = HostExecutable();
  if (!file) return std::nullopt;
  return SplitPath(file->string(), /*windowsDrives=*/false).baseName;
}

std::optional<std::uint32_t> PosixPlatform::ReadMachineDword(std::string_view keyPath,
                                                             std::string_view valueName) const {
  return store_.ReadDword(keyPath, valueName);
}

std::shared_ptr<const Platform> NativePlatform() {
  return std::make_shared<PosixPlatform>();
}

}  // namespace tessaly::platform
