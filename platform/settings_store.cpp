// SPDX-License-Identifier: MIT
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/regular_file.h"
#include "platform/values_file_reader.h"

#ifndef TESSALY_SETTINGS_ROOT_DEFAULT
#define TESSALY_SETTINGS_ROOT_DEFAULT "/var/lib/tessaly/settings"
#endif

namespace tessaly::platform {
namespace {

constexpr char kValuesFile[] = "values";

// Hosts load the module that a class's InprocServer32 names, so only the
// store's owner may change an entry; every user reads them. The modes are
// set explicitly: the umask of whoever registers must not loosen (or, for
// the machine-wide store, tighten) them.
constexpr mode_t kKeyMode = 0755;
constexpr mode_t kValuesMode = 0644;

std::string FormatValue(const SettingValue& value) {
  if (const auto* dword = std::get_if<std::uint32_t>(&value)) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(*dword));
    return std::string("dword:") + digits;
  }
  std::string text = "\"";
  for (const char c : std::get<std::string>(value)) {
    if (c == '"' || c == '\\') text.push_back('\\');
    text.push_back(c);
  }
  text.push_back('"');
  return text;
}

bool ValidName(std::string_view name) {
  // An empty name would be written as a line no reader takes back.
  return !name.empty() && name.size() <= kMaxValueNameLength &&
         name.find_first_of("=\n\r") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool ValidString(std::string_view value) {
  return value.size() <= kMaxStringValueLength &&
         value.find_first_of("\n\r") == std::string_view::npos &&
         value.find('\0') == std::string_view::npos;
}

// Calls onSetting(NamedSetting&&) for the values of `file` in order until it
// returns false. Only a regular file is read.
void ScanValuesFile(const std::filesystem::path& file,
                    const ValuesFileReader::OnSetting& onSetting) {
  ValuesFileReader reader(onSetting);
  if (!ReadRegularFile(file.string(), [&reader](std::string_view text) { reader.Feed(text); })) {
    return;
  }
  reader.Finish();
}

std::vector<NamedSetting> ReadValuesFile(const std::filesystem::path& file) {
  std::vector<NamedSetting> values;
  ScanValuesFile(file, [&values](NamedSetting&& setting) {
    values.push_back(std::move(setting));
    return true;
  });
  return values;
}

// The first value named `name`, as the reading side finds it.
std::optional<SettingValue> FindValue(const std::filesystem::path& file, std::string_view name) {
  std::optional<SettingValue> found;
  ScanValuesFile(file, [&](NamedSetting&& setting) {
    if (setting.name != name) return true;
    found = std::move(setting.value);
    return false;
  });
  return found;
}

bool WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool WriteValuesFile(const std::filesystem::path& file, const std::vector<NamedSetting>& values) {
  std::string text;
  for (const auto& setting : values) {
    text += setting.name + '=' + FormatValue(setting.value) + '\n';
  }
  // Write beside the file and rename over it, so readers never see half a
  // file. The temporary is always made new (a stale one, or a link in its
  // place, is not reused), so its mode is the one given here.
  auto temporary = file;
  temporary += ".tmp";
  std::error_code error;
  std::filesystem::remove(temporary, error);
  const int descriptor =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kValuesMode);
  if (descriptor < 0) return false;
  const bool written = ::fchmod(descriptor, kValuesMode) == 0 && WriteAll(descriptor, text);
  const bool closed = ::close(descriptor) == 0;
  if (written && closed) std::filesystem::rename(temporary, file, error);
  if (!written || !closed || error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

// Creates `directory` and its missing parents with kKeyMode.
std::error_code MakeKeyDirectories(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  for (auto at = directory; !at.empty() && !std::filesystem::exists(at, error);
       at = at.parent_path()) {
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    // One made at the same time by another process is as good as our own.
    const bool made = ::mkdir(at->c_str(), kKeyMode) == 0;
    if ((!made && errno != EEXIST) || (made && ::chmod(at->c_str(), kKeyMode) != 0)) {
      return {errno, std::generic_category()};
    }
  }
  if (!std::filesystem::is_directory(directory, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  return error;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path SettingsStore::DefaultRoot() {
  if (const char* redirected = std::getenv("TESSALY_SETTINGS_ROOT");
      redirected != nullptr && *redirected != '\0') {
    return redirected;
  }
  return BuiltInRoot();
}

std::filesystem::path SettingsStore::BuiltInRoot() {
  return TESSALY_SETTINGS_ROOT_DEFAULT;
}

std::optional<std::filesystem::path> SettingsStore::KeyDirectory(std::string_view keyPath) const {
  std::filesystem::path directory = root_;
  while (!keyPath.empty()) {
    const auto separator = keyPath.find('\\');
    const auto component = keyPath.substr(0, separator);
    if (component.empty() || component == "." || component == ".." ||
        component.find_first_of("/") != std::string_view::npos ||
        component.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    directory /= std::string(component);
    if (separator == std::string_view::npos) break;
    keyPath.remove_prefix(separator + 1);
    // A key path may end with one backslash, as registry paths often do.
  }
  return directory;
}

bool SettingsStore::KeyExists(std::string_view keyPath) const {
  const auto directory = KeyDirectory(keyPath);
  std::error_code error;
  return directory && std::filesystem::is_directory(*directory, error);
}

std::vector<NamedSetting> SettingsStore::Values(std::string_view keyPath) const {
  const auto directory = KeyDirectory(keyPath);
  if (!directory) return {};
  return ReadValuesFile(*directory / kValuesFile);
}

std::optional<std::uint32_t> SettingsStore::ReadDword(std::string_view keyPath,
                                                      std::string_view name) const {
  const auto directory = KeyDirectory(keyPath);
  if (!directory) return std::nullopt;
  const auto value = FindValue(*directory / kValuesFile, name);
  if (const auto* dword = value ? std::get_if<std::uint32_t>(&*value) : nullptr) return *dword;
  return std::nullopt;
}

std::optional<std::string> SettingsStore::ReadString(std::string_view keyPath,
                                                     std::string_view name) const {
  const auto directory = KeyDirectory(keyPath);
  if (!directory) return std::nullopt;
  auto value = FindValue(*directory / kValuesFile, name);
  if (auto* text = value ? std::get_if<std::string>(&*value) : nullptr) return std::move(*text);
  return std::nullopt;
}

std::vector<std::string> SettingsStore::SubKeys(std::string_view keyPath) const {
  std::vector<std::string> names;
  const auto directory = KeyDirectory(keyPath);
  std::error_code error;
  if (!directory || !std::filesystem::is_directory(*directory, error)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(*directory, error)) {
    if (entry.is_directory(error)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool SettingsStore::CreateKey(std::string_view keyPath) {
  const auto directory = KeyDirectory(keyPath);
  if (!directory) return false;
  return !MakeKeyDirectories(*directory);
}

std::error_code SettingsStore::CreateRoot() {
  return MakeKeyDirectories(root_);
}

bool SettingsStore::SetValue(std::string_view keyPath, std::string_view name,
                             const SettingValue& value) {
  if (keyPath.empty() || !ValidName(name) || !CreateKey(keyPath)) return false;
  const auto file = *KeyDirectory(keyPath) / kValuesFile;
  auto values = ReadValuesFile(file);
  bool replaced = false;
  for (auto& setting : values) {
    if (setting.name == name) {
      setting.value = value;
      replaced = true;
    }
  }
  if (!replaced) values.push_back({std::string(name), value});
  return WriteValuesFile(file, values);
}

bool SettingsStore::SetDword(std::string_view keyPath, std::string_view name, std::uint32_t value) {
  return SetValue(keyPath, name, value);
}

bool SettingsStore::SetString(std::string_view keyPath, std::string_view name,
                              std::string_view value) {
  if (!ValidString(value)) return false;
  return SetValue(keyPath, name, std::string(value));
}

bool SettingsStore::DeleteKey(std::string_view keyPath) {
  const auto directory = KeyDirectory(keyPath);
  if (!directory || keyPath.empty()) return false;  // never the whole root
  std::error_code error;
  std::filesystem::remove_all(*directory, error);
  return !error;
}

}  // namespace tessaly::platform
