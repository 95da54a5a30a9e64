// SPDX-License-Identifier: MIT
#include "tools/output/remuxed_paths.h"

namespace tessaly::cut {

std::optional<std::filesystem::path> CutRecordingPath(const CutOptions& options,
                                                      const std::string& input) {
  if (!options.cut) {
    return std::nullopt;
  }
  if (options.cutFile) {
    return std::filesystem::path(*options.cutFile);
  }
  const std::filesystem::path recording(input);
  std::filesystem::path beside = recording;
  return beside.replace_extension(".cut" + recording.extension().string());
}

std::optional<std::filesystem::path> ChapteredRecordingPath(const CutOptions& options,
                                                            const std::string& input) {
  if (!options.chaptersInto) {
    return std::nullopt;
  }
  if (options.chaptersFile) {
    return std::filesystem::path(*options.chaptersFile);
  }
  std::filesystem::path beside(input);
  return beside.replace_extension(".chapters.mkv");
}

std::vector<std::string> PlannedRemuxedFiles(const CutOptions& options) {
  std::vector<std::string> files;
  for (const std::string& input : options.inputs) {
    for (const auto& path :
         {CutRecordingPath(options, input), ChapteredRecordingPath(options, input)}) {
      if (path) {
        files.push_back(path->string());
      }
    }
  }
  return files;
}

}  // namespace tessaly::cut
