// SPDX-License-Identifier: MIT
#include "tools/output/sidecar_paths.h"

#include <system_error>
#include <utility>
#include <vector>

#include "tools/output/remuxed_paths.h"

namespace tessaly::cut {
namespace {

std::filesystem::path WithExtension(std::filesystem::path path, const char* extension) {
  return path.replace_extension(extension);
}

// Two names of the same place, as far as can be told before anything is
// written.
std::string Key(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::weakly_canonical(std::filesystem::absolute(path, ignored), ignored)
      .lexically_normal()
      .string();
}

}  // namespace

std::filesystem::path SidecarPath(const std::filesystem::path& named, OutputFormat format) {
  // A VDR recording folder named as the input: its results go inside it,
  // as for its first piece.
  std::error_code notFolder;
  const std::filesystem::path input =
      named.extension() == ".rec" && std::filesystem::is_directory(named, notFolder)
          ? named / "00001.ts"
          : named;
  switch (format) {
    case OutputFormat::kEdl:
      return WithExtension(input, ".edl");
    case OutputFormat::kFrameList:
      return WithExtension(input, ".txt");
    case OutputFormat::kVdrMarks: {
      // The folder is judged on the absolute path, so that "00001.ts" and
      // "./00001.ts" inside a recording folder are the same recording.
      std::error_code ignored;
      const std::filesystem::path folder =
          std::filesystem::absolute(input, ignored).lexically_normal().parent_path();
      if (folder.filename().extension() == ".rec") {
        return input.parent_path() / "marks";
      }
      return WithExtension(input, ".marks");
    }
    case OutputFormat::kFfmetadata:
      return WithExtension(input, ".chapters.txt");
    case OutputFormat::kJson:
      return WithExtension(input, ".breaks.json");
    case OutputFormat::kCsv:
      return WithExtension(input, ".breaks.csv");
    case OutputFormat::kSvg:
      return WithExtension(input, ".breaks.svg");
  }
  return WithExtension(input, ".out");
}

std::string SidecarRecordingName(const std::filesystem::path& input) {
  std::error_code ignored;
  const std::filesystem::path absolute =
      std::filesystem::absolute(input, ignored).lexically_normal();
  std::filesystem::path folder = absolute.filename().empty() ? absolute.parent_path() : absolute;
  if (!std::filesystem::is_directory(folder, ignored)) {
    const std::string name = folder.filename().string();
    const bool piece =
        name.size() == 8 && name.ends_with(".ts") && name.find_first_not_of("0123456789") == 5;
    if (!piece) return input.filename().string();
    folder = folder.parent_path();
  }
  return folder.extension() == ".rec" ? folder.filename().string() : input.filename().string();
}

std::map<std::size_t, std::string> CollidingSidecars(const CutOptions& options) {
  std::map<std::size_t, std::string> collisions;
  if (!options.sidecar) {
    return collisions;
  }
  std::map<std::string, std::size_t> ownerBySidecar;
  for (std::size_t i = 0; i < options.inputs.size(); ++i) {
    const std::string input = Key(options.inputs[i]);
    // Each sidecar with what it is called in a message.
    std::vector<std::pair<std::string, std::filesystem::path>> sidecars;
    for (const OutputFormat format : options.formats) {
      sidecars.emplace_back(std::string(FormatName(format)) + " sidecar",
                            SidecarPath(options.inputs[i], format));
    }
    if (const auto cut = CutRecordingPath(options, options.inputs[i])) {
      sidecars.emplace_back("cut recording", *cut);
    }
    if (const auto chaptered = ChapteredRecordingPath(options, options.inputs[i])) {
      sidecars.emplace_back("chaptered recording", *chaptered);
    }
    std::vector<std::string> keys;
    for (const auto& [label, sidecar] : sidecars) {
      const std::string key = Key(sidecar);
      const auto owner = ownerBySidecar.find(key);
      if (key == input) {
        collisions[i] = "its " + label + " " + sidecar.string() + " would be the recording itself";
      } else if (owner != ownerBySidecar.end()) {
        collisions[i] = "its " + label + " " + sidecar.string() + " would overwrite that of " +
                        options.inputs[owner->second];
      }
      if (collisions.contains(i)) {
        break;
      }
      keys.push_back(key);
    }
    if (!collisions.contains(i)) {
      for (const std::string& key : keys) {
        ownerBySidecar.emplace(key, i);
      }
    }
  }
  return collisions;
}

}  // namespace tessaly::cut
