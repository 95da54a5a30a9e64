// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/library_walk.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace tessaly::cut {
namespace {

namespace fs = std::filesystem;

std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool IsHidden(const fs::path& path) {
  return path.filename().string().starts_with('.');
}

// A result of --cut beside its recording.
bool IsCutResult(const fs::path& path) {
  return path.stem().extension() == ".cut";
}

bool IsVdrRecordingFolder(const fs::path& folder) {
  return folder.extension() == ".rec";
}

bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);  // a link is followed to its file
}

// A VDR folder in pieces is read whole, as one recording.
bool IsVdrRecordingInPieces(const fs::path& folder) {
  return IsVdrRecordingFolder(folder) && IsRegularFile(folder / "00001.ts");
}

// The recordings directly in `folder`; a VDR folder is one recording (the
// folder of 00001.ts, 00002.ts, ..., or the old format's first file).
void AddRecordingsIn(const fs::path& folder, const std::vector<fs::path>& files,
                     std::vector<fs::path>& recordings) {
  if (IsVdrRecordingFolder(folder)) {
    if (IsVdrRecordingInPieces(folder)) {
      recordings.push_back(folder);
    } else if (IsRegularFile(folder / "001.vdr")) {
      recordings.push_back(folder / "001.vdr");
    }
    return;
  }
  for (const fs::path& file : files) {
    if (!IsHidden(file) && !IsCutResult(file) && IsRecordingName(file) && IsRegularFile(file)) {
      recordings.push_back(file);
    }
  }
}

// Every folder below `top` (itself included) with the files directly in it.
Outcome Walk(const fs::path& top, bool recursive, std::vector<fs::path>& recordings) {
  std::vector<fs::path> folders{top};
  while (!folders.empty()) {
    const fs::path folder = folders.back();
    folders.pop_back();
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
      return Outcome::Failure(folder.string() + ": cannot read the folder: " + error.message());
    }
    std::vector<fs::path> files;
    std::vector<fs::path> subfolders;
    for (const fs::directory_entry& entry : entries) {
      std::error_code kindError;
      if (entry.is_directory(kindError) && !entry.is_symlink(kindError)) {
        if (recursive && !IsHidden(entry.path())) subfolders.push_back(entry.path());
      } else {
        files.push_back(entry.path());
      }
    }
    std::sort(files.begin(), files.end());
    AddRecordingsIn(folder, files, recordings);
    // Taken from the back: in reverse so that the walk goes in name order.
    std::sort(subfolders.rbegin(), subfolders.rend());
    folders.insert(folders.end(), subfolders.begin(), subfolders.end());
  }
  return Succeeded();
}

}  // namespace

std::string RecordingExtensionsInWords() {
  std::string words;
  for (const std::string_view extension : kRecordingExtensions) {
    words.append(words.empty() ? "" : " ").append(extension.substr(1));
  }
  return words;
}

bool IsRecordingName(const fs::path& name) {
  const std::string extension = Lowercase(name.extension().string());
  return std::find(kRecordingExtensions.begin(), kRecordingExtensions.end(), extension) !=
         kRecordingExtensions.end();
}

Result<std::vector<std::string>> RecordingsOf(const std::vector<std::string>& inputs,
                                              bool recursive) {
  using Found = Result<std::vector<std::string>>;
  std::vector<std::string> found;
  for (const std::string& input : inputs) {
    std::error_code error;
    if (input == "-" || !fs::is_directory(input, error) || IsVdrRecordingInPieces(input)) {
      found.push_back(input);
      continue;
    }
    std::vector<fs::path> recordings;
    if (const Outcome walked = Walk(input, recursive, recordings); !walked) {
      return Found::Failure(walked.error);
    }
    if (recordings.empty()) {
      return Found::Failure(input + ": no recordings in the folder (" +
                            RecordingExtensionsInWords() +
                            (recursive ? ")" : "; --recursive looks in its subfolders too)"));
    }
    for (const fs::path& recording : recordings) {
      found.push_back(recording.string());
    }
  }
  return Found::Success(std::move(found));
}

}  // namespace tessaly::cut
