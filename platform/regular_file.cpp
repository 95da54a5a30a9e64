// SPDX-License-Identifier: MIT
// Ownership of the open file, the same on every platform; opening, reading
// and closing are in regular_file_posix.cpp and regular_file_windows.cpp.
#include "platform/regular_file.h"

namespace tessaly::platform {

RegularFile::RegularFile(RegularFile&& other) noexcept : handle_(other.handle_) {
  other.handle_ = nullptr;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

RegularFile::~RegularFile() {
  Close();
}

}  // namespace tessaly::platform
