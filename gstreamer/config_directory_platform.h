// SPDX-License-Identifier: MIT
// The platform as the analyzer sees it inside the GStreamer element: the
// directory that holds "Pentrio.cfg" can be chosen by the application (the
// element's config-dir property); everything else is the native platform's.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace tessaly::gstreamer {

class ConfigDirectoryPlatform final : public platform::Platform {
 public:
  explicit ConfigDirectoryPlatform(
      std::shared_ptr<const platform::Platform> native = platform::NativePlatform());

  // A directory to read the configuration file from, or none for the
  // directory of the component itself. The caller serialises this with the
  // analyzer's reads.
  void SetDirectory(std::optional<std::string> directory);

  std::optional<std::string> ComponentDirectory(platform::ModuleHandle module) const override;
  std::optional<std::string> HostBaseName() const override;
  std::optional<std::uint32_t> ReadMachineDword(std::string_view keyPath,
                                                std::string_view valueName) const override;

 private:
  std::shared_ptr<const platform::Platform> native_;
  std::optional<std::string> directory_;  // ends in '/'
};

}  // namespace tessaly::gstreamer
