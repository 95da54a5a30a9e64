// SPDX-License-Identifier: MIT
#include "tools/decode/vdr_recording.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tessaly::cut {
namespace {

// VDR's index entry (recording.c, tIndexTs): a 40-bit offset, 7 reserved
// bits, the "independent" bit and the 16-bit piece number, 8 bytes a frame.
constexpr long long kIndexEntryBytes = 8;

std::string PieceName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%05d.ts", number);
  return name;
}

// 1 for "00001.ts"; 0 for a name that is not a piece's.
int PieceNumber(const std::string& name) {
  if (name.size() != 8 || name.substr(5) != ".ts") return 0;
  int number = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

bool IsRecordingFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  return folder.extension() == ".rec" && std::filesystem::is_directory(folder, ignored) &&
         std::filesystem::is_regular_file(folder / PieceName(1), ignored);
}

std::string ReadSmallFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  return text.str();
}

}  // namespace

std::optional<FrameRate> VdrInfoFrameRate(const std::string& infoText) {
  std::istringstream lines(infoText);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() < 3 || line[0] != 'F' || line[1] != ' ') continue;
    char* end = nullptr;
    const double rate = std::strtod(line.c_str() + 2, &end);
    if (end == line.c_str() + 2 || !(rate >= 1.0 && rate <= 300.0)) return std::nullopt;
    const double whole = std::round(rate);
    if (std::abs(rate - whole) < 1e-6) return FrameRate{static_cast<int>(whole), 1, true};
    const double ntsc = std::round(rate * 1.001);
    if (std::abs(rate - ntsc * 1000.0 / 1001.0) < 1e-4) {
      return FrameRate{static_cast<int>(ntsc) * 1000, 1001, true};
    }
    return FrameRate{static_cast<int>(std::lround(rate * 1000.0)), 1000, true};
  }
  return std::nullopt;
}

std::filesystem::path NextVdrPiece(const std::filesystem::path& piece) {
  return piece.parent_path() / PieceName(PieceNumber(piece.filename().string()) + 1);
}

std::optional<VdrRecording> FindVdrRecording(const std::filesystem::path& input) {
  std::error_code ignored;
  std::filesystem::path folder = std::filesystem::absolute(input, ignored).lexically_normal();
  if (folder.filename().empty()) folder = folder.parent_path();  // "x.rec/"
  if (!std::filesystem::is_directory(folder, ignored)) {
    if (PieceNumber(folder.filename().string()) == 0) return std::nullopt;
    folder = folder.parent_path();
  }
  if (!IsRecordingFolder(folder)) return std::nullopt;
  VdrRecording recording;
  // The pieces as the command line spells the folder, so messages name them
  // the same way.
  const std::filesystem::path spelt =
      std::filesystem::is_directory(input, ignored) ? input : input.parent_path();
  for (int number = 1; number <= 65535; ++number) {
    const std::filesystem::path piece = folder / PieceName(number);
    if (!std::filesystem::is_regular_file(piece, ignored)) break;
    recording.pieces.push_back((spelt / PieceName(number)).string());
  }
  recording.folder = spelt.empty() ? std::filesystem::path(".") : spelt;
  recording.frameRate = VdrInfoFrameRate(ReadSmallFile(folder / "info"));
  const auto indexBytes = std::filesystem::file_size(folder / "index", ignored);
  if (!ignored && indexBytes >= static_cast<std::uintmax_t>(kIndexEntryBytes)) {
    recording.indexFrames = static_cast<long long>(indexBytes) / kIndexEntryBytes;
  }
  return recording;
}

}  // namespace tessaly::cut
