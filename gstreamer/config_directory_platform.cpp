// SPDX-License-Identifier: MIT
#include "gstreamer/config_directory_platform.h"

namespace tessaly::gstreamer {

ConfigDirectoryPlatform::ConfigDirectoryPlatform(std::shared_ptr<const platform::Platform> native)
    : native_(std::move(native)) {}

void ConfigDirectoryPlatform::SetDirectory(std::optional<std::string> directory) {
  // The analyzer appends the file name straight to the directory.
  if (directory && (directory->empty() || directory->back() != '/')) directory->push_back('/');
  directory_ = std::move(directory);
}

std::optional<std::string> ConfigDirectoryPlatform::ComponentDirectory(
    platform::ModuleHandle module) const {
  if (directory_) return directory_;
  return native_->ComponentDirectory(module);
}

std::optional<std::string> ConfigDirectoryPlatform::HostBaseName() const {
  return native_->HostBaseName();
}

std::optional<std::uint32_t> ConfigDirectoryPlatform::ReadMachineDword(
    std::string_view keyPath, std::string_view valueName) const {
  return native_->ReadMachineDword(keyPath, valueName);
}

}  // namespace tessaly::gstreamer
