// SPDX-License-Identifier: MIT
#include "tools/formats/vdr_info_channel.h"

#include <fstream>
#include <iterator>

namespace tessaly::cut {
namespace {

// Info files are small; a larger file is not one.
constexpr std::streamsize kLongestInfo = 1 << 20;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> VdrInfoChannelName(std::string_view info) {
  while (!info.empty()) {
    const std::size_t end = info.find('\n');
    const std::string_view line = info.substr(0, end);
    info.remove_prefix(end == std::string_view::npos ? info.size() : end + 1);
    if (!line.starts_with("C ")) {
      continue;
    }
    const std::string_view rest = Trimmed(line.substr(2));
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) {
      return std::nullopt;  // the channel's id alone
    }
    std::string_view name = rest.substr(space + 1);
    name = Trimmed(name.substr(0, name.find(';')));
    if (name.empty()) {
      return std::nullopt;
    }
    return std::string(name);
  }
  return std::nullopt;
}

std::optional<std::string> ReadVdrChannelName(const std::filesystem::path& folder) {
  for (const char* name : {"info", "info.vdr"}) {
    std::error_code error;
    const std::filesystem::path path = folder / name;
    if (!std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > static_cast<std::uintmax_t>(kLongestInfo)) {
      continue;
    }
    std::ifstream file(path, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(file), {});
    return VdrInfoChannelName(text);
  }
  return std::nullopt;
}

}  // namespace tessaly::cut
