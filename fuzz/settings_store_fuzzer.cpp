// SPDX-License-Identifier: MIT
// The settings store's reading of a "values" file: arbitrary text fed in
// arbitrary pieces must give what a plain reading of whole lines gives, and
// the store reading the same text from disk must find the same values.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "platform/settings_store.h"
#include "platform/values_file_reader.h"

namespace {

using tessaly::platform::NamedSetting;

std::vector<NamedSetting> ReadPlainly(const std::string& text) {
  std::vector<NamedSetting> settings;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto lineFeed = text.find('\n', start);
    std::string line =
        text.substr(start, lineFeed == std::string::npos ? std::string::npos : lineFeed - start);
    start = lineFeed == std::string::npos ? text.size() : lineFeed + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto equals = line.find('=');
    if (equals == std::string::npos || equals == 0 ||
        equals > tessaly::platform::kMaxValueNameLength) {
      continue;
    }
    if (auto value =
            tessaly::platform::ParseSettingValue(std::string_view(line).substr(equals + 1))) {
      settings.push_back({line.substr(0, equals), std::move(*value)});
    }
  }
  return settings;
}

bool Same(const std::vector<NamedSetting>& a, const std::vector<NamedSetting>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].value != b[i].value) return false;
  }
  return true;
}

// One store for the whole run, in a directory of this process that goes with it.
class StoreDirectory {
 public:
  StoreDirectory()
      : path_(std::filesystem::temp_directory_path() /
              ("tessaly-settings-fuzz-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_ / "Key");
  }
  ~StoreDirectory() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& StoreRoot() {
  static const StoreDirectory directory;
  return directory.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto piece = input.ConsumeIntegralInRange<std::size_t>(1, 64);
  const std::string text = input.ConsumeRemainingBytesAsString();

  std::vector<NamedSetting> streamed;
  tessaly::platform::ValuesFileReader reader([&streamed](NamedSetting&& setting) {
    streamed.push_back(std::move(setting));
    return true;
  });
  for (std::size_t at = 0; at < text.size(); at += piece) {
    reader.Feed(std::string_view(text).substr(at, piece));
  }
  reader.Finish();
  const auto plain = ReadPlainly(text);
  tessaly::fuzz::Require(Same(streamed, plain), "the streamed reading differs from the plain one");

  std::ofstream(StoreRoot() / "Key" / "values", std::ios::binary | std::ios::trunc) << text;
  const tessaly::platform::SettingsStore store(StoreRoot());
  tessaly::fuzz::Require(Same(store.Values("Key"), plain), "the store reads the file differently");
  if (!plain.empty()) {
    // The first value of a name wins.
    const auto& first = plain.front();
    if (const auto* dword = std::get_if<std::uint32_t>(&first.value)) {
      tessaly::fuzz::Require(store.ReadDword("Key", first.name) == *dword, "dword not found");
    } else {
      tessaly::fuzz::Require(
          store.ReadString("Key", first.name) == std::get<std::string>(first.value),
          "string not found");
    }
  }
  return 0;
}
