#include "platform/settings_store.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#ifndef TESSALY_SETTINGS_ROOT_DEFAULT
#define TESSALY_SETTINGS_ROOT_DEFAULT "/var/lib/tessaly/settings"
#endif

namespace tessaly::platform {
namespace {

constexpr char kValuesFile[] = "values";

std::optional<SettingValue> ParseValue(std::string_view text) {
  constexpr std::string_view kDword = "dword:";
  if (text.substr(0, kDword.size()) == kDword) {
    const auto digits = text.substr(kDword.size());
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
      return std::nullopt;
    }
    return value;
  }
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      if (i + 2 >= text.size()) return std::nullopt;
      c = text[++i];
      if (c != '\\' && c != '"') return std::nullopt;
    } else if (c == '"') {
      return std::nullopt;
    }
    value.push_back(c);
  }
  return value;
}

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
  return name.find_first_of("=\n\r") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool ValidString(std::string_view value) {
  return value.find_first_of("\n\r") == std::string_view::npos &&
         value.find('\0') == std::string_view::npos;
}

std::vector<NamedSetting> ReadValuesFile(const std::filesystem::path& file) {
  std::vector<NamedSetting> values;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto equals = line.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    if (auto value = ParseValue(std::string_view(line).substr(equals + 1))) {
      values.push_back({line.substr(0, equals), std::move(*value)});
    }
  }
  return values;
}

bool WriteValuesFile(const std::filesystem::path& file, const std::vector<NamedSetting>& values) {
  // Write beside the file and rename over it, so readers never see half a file.
  auto temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const auto& setting : values) {
      out << setting.name << '=' << FormatValue(setting.value) << '\n';
    }
    out.flush();
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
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
  for (const auto& setting : Values(keyPath)) {
    if (setting.name == name) {
      if (const auto* dword = std::get_if<std::uint32_t>(&setting.value)) return *dword;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::string> SettingsStore::ReadString(std::string_view keyPath,
                                                     std::string_view name) const {
  for (const auto& setting : Values(keyPath)) {
    if (setting.name == name) {
      if (const auto* text = std::get_if<std::string>(&setting.value)) return *text;
      return std::nullopt;
    }
  }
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
  std::error_code error;
  std::filesystem::create_directories(*directory, error);
  return !error && std::filesystem::is_directory(*directory, error);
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
