// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/growth_check.h"

#include <filesystem>
#include <system_error>
#include <thread>

namespace tessaly::cut {
namespace {

bool WrittenJustNow(const InputSource& source) {
  std::error_code failed;
  const auto written = std::filesystem::last_write_time(source.Pieces().back(), failed);
  return !failed && std::filesystem::file_time_type::clock::now() - written < kRecentlyWritten;
}

}  // namespace

bool GrewWhileRead(const InputSource& source) {
  if (source.localPath.empty()) {
    return false;  // standard input: nothing to compare
  }
  if (RecordingBytesNow(source) > source.fileBytes) {
    return true;
  }
  if (!WrittenJustNow(source)) {
    return false;
  }
  std::this_thread::sleep_for(kGrowthSecondLook);
  return RecordingBytesNow(source) > source.fileBytes;
}

}  // namespace tessaly::cut
