// SPDX-License-Identifier: MIT
#include "tools/decode/input_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace tessaly::cut {
namespace {

// "RIFF" (or big-endian "RIFX"), the size, then "WAVE".
bool StartsLikeWav(const std::string& name) {
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  std::array<char, 12> head{};
  const ssize_t count = ::pread(descriptor, head.data(), head.size(), 0);
  ::close(descriptor);
  return count == static_cast<ssize_t>(head.size()) &&
         (std::memcmp(head.data(), "RIFF", 4) == 0 || std::memcmp(head.data(), "RIFX", 4) == 0) &&
         std::memcmp(head.data() + 8, "WAVE", 4) == 0;
}

}  // namespace

std::vector<std::string> InputSource::Pieces() const {
  if (vdr) return vdr->pieces;
  return {localPath};
}

unsigned long long RecordingBytesNow(const InputSource& source) {
  if (source.localPath.empty()) return 0;
  std::vector<std::string> pieces = source.Pieces();
  if (source.vdr) {
    pieces.push_back(NextVdrPiece(pieces.back()).string());
  }
  unsigned long long bytes = 0;
  for (const std::string& piece : pieces) {
    struct stat status {};
    if (::stat(piece.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      bytes += static_cast<unsigned long long>(status.st_size);
    }
  }
  return bytes;
}

InputSource LocalInputSource(const std::string& name) {
  InputSource source;
  if (name == "-") {
    source.url = "pipe:0";
    source.protocolWhitelist = "pipe";
    return source;
  }
  source.vdr = FindVdrRecording(name);
  const std::string file = source.vdr ? source.vdr->pieces.front() : name;
  source.url = "file:" + file;
  source.localPath = file;
  source.protocolWhitelist = "file";
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return source;  // FFmpeg says what is wrong with it, or waits for a FIFO's writer
  }
  source.openTimeLimit = kOpenTimeLimit;
  source.fileBytes = RecordingBytesNow(source);
  source.following.vdrNumbering = source.vdr.has_value();
  if (StartsLikeWav(name)) {
    source.wavFrontToBack = true;
    source.wavToEnd = source.fileBytes > kLargestRiffFile;
  }
  return source;
}

}  // namespace tessaly::cut
