// SPDX-License-Identifier: MIT
#include "tools/output/recording_stamp.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "tools/output/sidecar_ledger.h"

namespace tessaly::cut {
namespace {

template <typename Number>
bool ParseField(std::string_view text, Number& value, int base) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string ResultShapingOptions(const CutOptions& options) {
  std::string text = "mode=" + std::to_string(options.mode) + " set=";
  for (const AnalyzerSetting& setting : options.settings) {
    text += std::to_string(setting.id) + ":" + std::to_string(setting.value) + ",";
  }
  char offset[40] = "-";
  if (options.startOffsetSeconds) {
    std::snprintf(offset, sizeof offset, "%.17g", *options.startOffsetSeconds);
  }
  text += std::string(" start-offset=") + offset;
  text += " audio-stream=" + (options.audioStream ? std::to_string(*options.audioStream) : "-");
  text += " buffer-ms=" + std::to_string(options.bufferMilliseconds);
  text += " edl-action=" + std::to_string(options.edlAction);
  text += std::string(" verify=") + (options.verify ? "1" : "0") + " without=";
  for (const std::string& cue : options.verifyWithout) {
    text += cue + ",";
  }
  // Said only when on, so the stamps of earlier runs stay as they were.
  if (options.verifyBothModes) {
    text += " both-modes=1";
  }
  return text;
}

namespace {

bool AddFileTo(const std::filesystem::path& file, RecordingStamp& stamp) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  stamp.size += static_cast<std::uint64_t>(status.st_size);
  stamp.modifiedNanoseconds = std::max(
      stamp.modifiedNanoseconds,
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec);
  return true;
}

// A VDR folder in pieces: 00001.ts, 00002.ts, ... until one is missing.
bool AddVdrPiecesTo(const std::filesystem::path& folder, RecordingStamp& stamp) {
  bool any = false;
  for (int piece = 1; piece <= 65535; ++piece) {
    char name[16];
    std::snprintf(name, sizeof name, "%05d.ts", piece);
    if (!AddFileTo(folder / name, stamp)) break;
    any = true;
  }
  return any;
}

}  // namespace

std::optional<RecordingStamp> StampOf(const std::filesystem::path& recording,
                                      const CutOptions& options) {
  RecordingStamp stamp;
  std::error_code notFolder;
  const bool vdrFolder =
      recording.extension() == ".rec" && std::filesystem::is_directory(recording, notFolder);
  if (!(vdrFolder ? AddVdrPiecesTo(recording, stamp) : AddFileTo(recording, stamp))) {
    return std::nullopt;
  }
  stamp.optionsDigest = ContentDigest(ResultShapingOptions(options));
  return stamp;
}

std::string FormatStamp(const RecordingStamp& stamp) {
  char text[80];
  std::snprintf(text, sizeof text, "%" PRIu64 ":%" PRId64 ":%016" PRIx64, stamp.size,
                stamp.modifiedNanoseconds, stamp.optionsDigest);
  return text;
}

std::optional<RecordingStamp> ParseStamp(const std::string& field) {
  const std::size_t first = field.find(':');
  const std::size_t second = field.find(':', first == std::string::npos ? first : first + 1);
  if (second == std::string::npos) {
    return std::nullopt;
  }
  const std::string_view text = field;
  RecordingStamp stamp;
  const std::string_view digest = text.substr(second + 1);
  if (!ParseField(text.substr(0, first), stamp.size, 10) ||
      !ParseField(text.substr(first + 1, second - first - 1), stamp.modifiedNanoseconds, 10) ||
      digest.size() != 16 || !ParseField(digest, stamp.optionsDigest, 16)) {
    return std::nullopt;
  }
  return stamp;
}

}  // namespace tessaly::cut
