// SPDX-License-Identifier: MIT
// A plain-text stand-in for the machine-wide registry hive on POSIX systems.
//
// Layout under the root directory: every key is a directory, its path made of
// the key's backslash-separated components ("SOFTWARE\Halvorn\Common" is
// ROOT/SOFTWARE/Halvorn/Common). The values of a key live in the file
// "values" inside its directory, one per line:
//
//   StartOffset=dword:00001388
//   ThreadingModel="Both"
//   @="Tessaly (Morvane)"
//
// "@" names a key's default value; an empty name is refused. Names have at
// most kMaxValueNameLength characters and strings kMaxStringValueLength
// bytes. Strings are quoted, with \" and \\ as the only escapes; a dword is
// eight hexadecimal digits. Lines that do not parse are ignored. A values
// file is read only when it is a regular file, with bounded memory
// (values_file_reader.h): a FIFO or a device in its place reads as empty. Key components are
// matched exactly (case-sensitively); empty components and "." or ".." are refused, so a key path
// never leaves the root. Whatever the umask, the store creates key
// directories 0755 and values files 0644: writable by its owner only,
// readable by every host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/settings_value.h"

namespace tessaly::platform {

class SettingsStore {
 public:
  explicit SettingsStore(std::filesystem::path root);

  // The machine-wide root: $TESSALY_SETTINGS_ROOT when set and not empty,
  // otherwise BuiltInRoot().
  static std::filesystem::path DefaultRoot();
  // The directory fixed when the project was built, which follows the
  // install prefix (/var/lib/tessaly/settings for /usr).
  static std::filesystem::path BuiltInRoot();

  const std::filesystem::path& Root() const { return root_; }

  bool KeyExists(std::string_view keyPath) const;
  std::optional<std::uint32_t> ReadDword(std::string_view keyPath, std::string_view name) const;
  std::optional<std::string> ReadString(std::string_view keyPath, std::string_view name) const;
  std::vector<NamedSetting> Values(std::string_view keyPath) const;
  std::vector<std::string> SubKeys(std::string_view keyPath) const;

  // The write side reports success; a refused key path or a failed file
  // operation gives false and leaves the store as it was.
  bool CreateKey(std::string_view keyPath);
  // Creates the root directory (and its missing parents) if it is missing;
  // the error of the step that failed, or none.
  std::error_code CreateRoot();
  bool SetDword(std::string_view keyPath, std::string_view name, std::uint32_t value);
  bool SetString(std::string_view keyPath, std::string_view name, std::string_view value);
  // Removes the key with all its values and subkeys; a missing key counts as removed.
  bool DeleteKey(std::string_view keyPath);

 private:
  std::optional<std::filesystem::path> KeyDirectory(std::string_view keyPath) const;
  bool SetValue(std::string_view keyPath, std::string_view name, const SettingValue& value);

  std::filesystem::path root_;
};

}  // namespace tessaly::platform
