// SPDX-License-Identifier: MIT
// POSIX implementation of the platform operations: dladdr finds the shared
// object that holds an address, /proc/self/exe names the host program, and the
// machine-wide settings come from a SettingsStore.
#pragma once

#include <filesystem>

#include "platform/platform.h"
#include "platform/settings_store.h"

namespace tessaly::platform {

class PosixPlatform final : public Platform {
 public:
  explicit PosixPlatform(std::filesystem::path settingsRoot = SettingsStore::DefaultRoot());

  std::optional<std::string> ComponentDirectory(ModuleHandle module) const override;
  std::optional<std::string> HostBaseName() const override;
  std::optional<std::uint32_t> ReadMachineDword(std::string_view keyPath,
                                                std::string_view valueName) const override;

 private:
  SettingsStore store_;
};

}  // namespace tessaly::platform
