// SPDX-License-Identifier: MIT
#include "tools/output/result_paths.h"

#include "tools/output/remuxed_paths.h"
#include "tools/output/sidecar_paths.h"

namespace tessaly::cut {

std::filesystem::path ResultPath(const std::filesystem::path& directory, const std::string& input,
                                 OutputFormat format) {
  std::filesystem::path name = std::filesystem::path(input).filename();
  name += std::string(FormatSuffix(format));
  return directory / name;
}

std::vector<std::string> PlannedOutputFiles(const CutOptions& options) {
  std::vector<std::string> files;
  if (options.outputFile) {
    files.push_back(*options.outputFile);
  }
  if (options.outputDirectory) {
    for (const std::string& input : options.inputs) {
      for (const OutputFormat format : options.formats) {
        files.push_back(ResultPath(*options.outputDirectory, input, format).string());
      }
    }
  }
  if (options.sidecar) {
    for (const std::string& input : options.inputs) {
      for (const OutputFormat format : options.formats) {
        files.push_back(SidecarPath(input, format).string());
      }
    }
  }
  for (std::string& file : PlannedRemuxedFiles(options)) {
    files.push_back(std::move(file));
  }
  return files;
}

std::map<std::size_t, std::string> CollidingInputs(const CutOptions& options) {
  std::map<std::size_t, std::string> collisions;
  if (!options.outputDirectory) {
    return collisions;
  }
  std::map<std::string, std::size_t> firstByName;
  for (std::size_t i = 0; i < options.inputs.size(); ++i) {
    const std::string name = std::filesystem::path(options.inputs[i]).filename().string();
    const auto [found, inserted] = firstByName.emplace(name, i);
    if (!inserted) {
      collisions[i] = "its result files would overwrite those of " + options.inputs[found->second];
    }
  }
  return collisions;
}

}  // namespace tessaly::cut
