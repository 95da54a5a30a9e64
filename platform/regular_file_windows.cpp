// SPDX-License-Identifier: MIT
#include <windows.h>

#include "platform/regular_file.h"

namespace tessaly::platform {

std::optional<RegularFile> RegularFile::Open(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // Pipes and character devices are not disk files; directories do not open
  // without backup semantics.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return std::nullopt;
  }
  return RegularFile(file);
}

std::size_t RegularFile::Read(char* buffer, std::size_t size) {
  if (handle_ == nullptr) return 0;
  DWORD got = 0;
  const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!ReadFile(handle_, buffer, wanted, &got, nullptr)) return 0;
  return got;
}

void RegularFile::Close() {
  if (handle_ != nullptr) CloseHandle(handle_);
  handle_ = nullptr;
}

}  // namespace tessaly::platform
