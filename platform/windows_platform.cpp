// SPDX-License-Identifier: MIT
// Windows implementation of the platform operations: module paths from
// GetModuleFileName and machine-wide settings from HKEY_LOCAL_MACHINE.
#include <windows.h>

#include <vector>

#include "platform/path_parts.h"
#include "platform/platform.h"

namespace tessaly::platform {
namespace {

// The full path of a module, however long: the buffer grows until the name fits.
std::optional<std::string> ModuleFileName(HMODULE module) {
  std::vector<char> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameA(module, buffer.data(), size);
    if (length == 0) return std::nullopt;
    if (length < size) return std::string(buffer.data(), length);
    if (buffer.size() >= 32768 * 4) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

class WindowsPlatform final : public Platform {
 public:
  std::optional<std::string> ComponentDirectory(ModuleHandle module) const override {
    const auto path = ModuleFileName(static_cast<HMODULE>(const_cast<void*>(module)));
    if (!path) return std::nullopt;
    const auto parts = SplitPath(*path, /*windowsDrives=*/true);
    return parts.drive + parts.directory;
  }

  std::optional<std::string> HostBaseName() const override {
    const auto path = ModuleFileName(nullptr);
    if (!path) return std::nullopt;
    return SplitPath(*path, /*windowsDrives=*/true).baseName;
  }

  std::optional<std::uint32_t> ReadMachineDword(std::string_view keyPath,
                                                std::string_view valueName) const override {
    const std::string key(keyPath);
    const std::string name(valueName);
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG status = RegQueryValueExA(handle, name.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }
};

}  // namespace

std::shared_ptr<const Platform> NativePlatform() {
  return std::make_shared<WindowsPlatform>();
}

}  // namespace tessaly::platform
