// SPDX-License-Identifier: MIT
// A file opened for reading only when it is a regular file. A FIFO, a
// device, a socket or a directory under the name is refused at once, before
// anything could block on it (a FIFO without a writer would otherwise hang
// the reader for good).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::platform {

class RegularFile {
 public:
  // Empty when the name does not open, or opens something other than a regular file.
  static std::optional<RegularFile> Open(const std::string& path);

  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // Reads up to `size` bytes; 0 at the end of the file or on an error.
  std::size_t Read(char* buffer, std::size_t size);

 private:
  using Handle = void*;  // a file descriptor or a Windows handle, by platform
  explicit RegularFile(Handle handle) : handle_(handle) {}
  void Close();

  Handle handle_ = nullptr;
};

// Calls onText(std::string_view) for every piece of the file's text, in
// order. False when the file is not a regular file that opens.
template <typename OnText>
bool ReadRegularFile(const std::string& path, OnText&& onText) {
  auto file = RegularFile::Open(path);
  if (!file) return false;
  char buffer[16384];
  for (;;) {
    const std::size_t got = file->Read(buffer, sizeof buffer);
    if (got == 0) return true;
    onText(std::string_view(buffer, got));
  }
}

}  // namespace tessaly::platform
