// SPDX-License-Identifier: MIT
// The three things the analyzer needs from the operating system, behind one
// small interface so that the analyzer itself stays free of platform code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::platform {

// Identifies a loaded component. On Windows it is the module's HMODULE; on
// POSIX any address inside the shared object (or executable) will do. Null
// stands for the host program itself.
using ModuleHandle = const void*;

class Platform {
 public:
  virtual ~Platform() = default;

  // Drive and directory of the component that holds `module`, ending in a
  // path separator, ready to have a file name appended. Empty optional when
  // the path cannot be formed.
  virtual std::optional<std::string> ComponentDirectory(ModuleHandle module) const = 0;

  // Base name of the host program's executable, without directory and
  // extension ("recorder" for "C:\Apps\recorder.exe" or "/usr/bin/recorder").
  virtual std::optional<std::string> HostBaseName() const = 0;

  // A 32-bit setting under the machine-wide root: `keyPath` uses backslashes
  // between its components, as registry key paths do. Empty optional when the
  // key or the value is missing or the value is not a 32-bit number.
  virtual std::optional<std::uint32_t> ReadMachineDword(std::string_view keyPath,
                                                        std::string_view valueName) const = 0;
};

// The implementation for the platform this build targets.
std::shared_ptr<const Platform> NativePlatform();

}  // namespace tessaly::platform
