// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/configuration_notice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessaly::cut {
namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

}  // namespace

std::string ConfigurationNotice(const std::filesystem::path& moduleDirectory) {
  const std::filesystem::path file = moduleDirectory / kConfigurationFileName;
  const std::string builtIn = "mode 11 uses its built-in table (" + file.string();
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) {
    return builtIn +
           (errno == ENOENT ? " does not exist)" : ": " + std::string(std::strerror(errno)) + ")");
  }
  if (!S_ISREG(status.st_mode)) {
    return builtIn + " is " + KindOf(status.st_mode) + ", not a regular file)";
  }
  if (::access(file.c_str(), R_OK) != 0) {
    return builtIn + " cannot be read: " + std::strerror(errno) + ")";
  }
  return "mode 11 reads its settings from " + file.string();
}

}  // namespace tessaly::cut
