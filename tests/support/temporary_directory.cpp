// SPDX-License-Identifier: MIT
#include "tests/support/temporary_directory.h"

#include <unistd.h>

#include <atomic>
#include <random>

namespace tessaly::test {

TemporaryDirectory::TemporaryDirectory() {
  static std::atomic<unsigned> counter{0};
  std::random_device entropy;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() /
            ("tessaly-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
             std::to_string(entropy()));
    std::error_code error;
    if (std::filesystem::create_directory(path_, error)) break;
  }
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::filesystem::path TemporaryDirectory::Write(std::string_view name,
                                                std::string_view contents) const {
  const auto file = path_ / std::string(name);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return file;
}

}  // namespace tessaly::test
