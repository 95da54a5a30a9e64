// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/cut_configuration.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/tessaly-cut/option_table.h"
#include "tools/tessaly-cut/option_value.h"

namespace tessaly::cut {
namespace {

// Options that choose where results go, what is read or which code is
// loaded: only the command line names them.
constexpr std::array<std::string_view, 6> kCommandLineOnly = {
    "output", "output-dir", "filter-module", "config", "help", "version"};

// What a channel's section may set: how its recordings are analysed.
constexpr std::array<std::string_view, 8> kPerChannel = {
    "mode",      "set",    "start-offset",   "audio-stream",
    "buffer-ms", "verify", "verify-without", "verify-both-modes"};

// A configuration file is a few lines; a larger file is not one.
constexpr std::uintmax_t kLargestFile = 1 << 20;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

template <std::size_t N>
bool Listed(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

class ConfigurationParsing {
 public:
  explicit ConfigurationParsing(const std::string& path) { configuration_.path = path; }

  Outcome Line(std::string_view text, int number) {
    text = Trimmed(text);
    if (text.empty() || text.front() == '#' || text.front() == ';') {
      return Succeeded();
    }
    if (text.front() == '[') {
      return Section(text, number);
    }
    return Entry(text, number);
  }

  CutConfiguration& Configuration() { return configuration_; }

 private:
  Outcome Failure(int line, const std::string& reason) const {
    return Outcome::Failure(configuration_.path + ":" + std::to_string(line) + ": " + reason);
  }

  Outcome Section(std::string_view text, int line) {
    constexpr std::string_view kChannel = "channel";
    if (text.back() != ']') {
      return Failure(line, "a section heading needs its closing ']'");
    }
    const std::string_view inside = Trimmed(text.substr(1, text.size() - 2));
    if (!inside.starts_with(kChannel) ||
        (inside.size() > kChannel.size() && inside[kChannel.size()] != ' ' &&
         inside[kChannel.size()] != '\t')) {
      return Failure(line,
                     "unknown section [" + std::string(inside) + "]; sections are [channel NAME]");
    }
    const std::string_view channel = Trimmed(inside.substr(kChannel.size()));
    if (channel.empty()) {
      return Failure(line, "[channel] needs the channel's name: [channel NAME]");
    }
    if (const ChannelSection* earlier = SectionFor(configuration_, channel)) {
      return Failure(line, "a second [channel " + std::string(channel) +
                               "] section (the first is on line " + std::to_string(earlier->line) +
                               ")");
    }
    configuration_.channels.push_back({std::string(channel), line, {}});
    return Succeeded();
  }

  Outcome Entry(std::string_view text, int line) {
    const std::size_t equals = text.find('=');
    ConfigurationEntry entry;
    entry.name = std::string(Trimmed(text.substr(0, equals)));
    entry.line = line;
    if (equals != std::string_view::npos) {
      entry.value = std::string(Trimmed(text.substr(equals + 1)));
    }
    const OptionRow* row = entry.name.starts_with('-') ? nullptr : FindOption("--" + entry.name);
    if (row == nullptr) {
      return Failure(line, "unknown option '" + entry.name +
                               "' (options are written as in --help, "
                               "without their \"--\")");
    }
    if (Listed(kCommandLineOnly, entry.name)) {
      return Failure(line, entry.name +
                               " can only be given on the command line: a configuration "
                               "file cannot name an output, an input or the filter module");
    }
    const bool inSection = !configuration_.channels.empty();
    if (inSection && !Listed(kPerChannel, entry.name)) {
      return Failure(line, entry.name +
                               " applies to the whole run, not to one channel: put it "
                               "before the first [channel] section");
    }
    if (!TakesValue(*row) && entry.value) {
      return Failure(line, entry.name + " takes no value");
    }
    if (TakesValue(*row)) {
      if (!entry.value || entry.value->empty()) {
        return Failure(line, entry.name + " needs a value: " + entry.name + " = VALUE");
      }
      CutOptions scratch;
      if (const Outcome applied = ApplyOptionValue(*row, entry.name, *entry.value, scratch);
          !applied) {
        return Failure(line, applied.error);
      }
    }
    (inSection ? configuration_.channels.back().entries : configuration_.general)
        .push_back(std::move(entry));
    return Succeeded();
  }

  CutConfiguration configuration_;
};

}  // namespace

Result<CutConfiguration> ParseCutConfiguration(std::string_view text, const std::string& path) {
  ConfigurationParsing parsing(path);
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    if (Outcome line = parsing.Line(text.substr(0, end), number); !line) {
      return Result<CutConfiguration>::Failure(std::move(line.error));
    }
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return Result<CutConfiguration>::Success(std::move(parsing.Configuration()));
}

const ChannelSection* SectionFor(const CutConfiguration& configuration, std::string_view name) {
  for (const ChannelSection& section : configuration.channels) {
    if (SameIgnoringCase(section.channel, Trimmed(name))) {
      return &section;
    }
  }
  return nullptr;
}

std::vector<std::string> AsArguments(const std::vector<ConfigurationEntry>& entries) {
  std::vector<std::string> arguments;
  for (const ConfigurationEntry& entry : entries) {
    arguments.push_back("--" + entry.name + (entry.value ? "=" + *entry.value : ""));
  }
  return arguments;
}

std::optional<std::string> ConfigurationPath(const ConfigurationPlaces& places) {
  if (places.given) {
    return places.given;
  }
  std::filesystem::path user;
  if (places.xdgConfigHome && !places.xdgConfigHome->empty()) {
    user = *places.xdgConfigHome;
  } else if (places.home && !places.home->empty()) {
    user = std::filesystem::path(*places.home) / ".config";
  }
  std::error_code error;
  if (!user.empty() && std::filesystem::exists(user / "tessaly" / "cut.conf", error)) {
    return (user / "tessaly" / "cut.conf").string();
  }
  if (std::filesystem::exists(places.system, error)) {
    return places.system;
  }
  return std::nullopt;
}

std::optional<std::string> GivenConfiguration(const std::vector<std::string_view>& arguments) {
  std::optional<std::string> given;
  for (std::size_t i = 0; i < arguments.size() && arguments[i] != "--"; ++i) {
    if (arguments[i] == "--config" && i + 1 < arguments.size()) {
      given = std::string(arguments[++i]);
    } else if (arguments[i].starts_with("--config=")) {
      given = std::string(arguments[i].substr(9));
    }
  }
  return given;
}

Result<CutConfiguration> ReadCutConfiguration(const std::string& path) {
  using Read = Result<CutConfiguration>;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return Read::Failure(path + ": " +
                         (std::filesystem::exists(path, error)
                              ? "the configuration file is not a regular file"
                              : "no such configuration file"));
  }
  if (std::filesystem::file_size(path, error) > kLargestFile) {
    return Read::Failure(path + ": the configuration file is larger than 1 MiB");
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return Read::Failure(path + ": cannot read the configuration file");
  }
  const std::string text(std::istreambuf_iterator<char>(file), {});
  return ParseCutConfiguration(text, path);
}

}  // namespace tessaly::cut
