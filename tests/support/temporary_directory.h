// SPDX-License-Identifier: MIT
// A directory under the system's temporary directory that lives as long as
// the object, for tests that write files.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tessaly::test {

class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Writes `contents` byte for byte to a file in the directory; returns its path.
  std::filesystem::path Write(std::string_view name, std::string_view contents) const;

 private:
  std::filesystem::path path_;
};

}  // namespace tessaly::test
