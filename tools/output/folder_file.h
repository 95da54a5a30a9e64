// SPDX-License-Identifier: MIT
// Files looked at inside one folder through the folder's descriptor, so that
// a name is never followed as a symbolic link and nothing but a regular file
// is ever opened: a FIFO would block the reader, a device may act on being
// opened, and a link planted by someone who can write the folder could lead
// anywhere.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "tools/output/file_descriptor.h"
#include "tools/result/result.h"

namespace tessaly::cut {

// The folder `folder` (the current one when empty), opened to look inside.
Result<FileDescriptor> OpenFolder(const std::filesystem::path& folder);

// "a symbolic link", "a FIFO", "a directory", "a device", "a socket" or
// "a regular file": what `mode` (st_mode) says the file is.
std::string FileKindName(mode_t mode);

struct FolderFileRead {
  enum class Outcome {
    kRead,        // `contents` holds the whole file
    kMissing,     // no file of that name
    kNotRegular,  // something else is there; `reason` says what
    kFailed,      // it could not be read or is too large; `reason` says why
  };
  Outcome outcome = Outcome::kFailed;
  std::string contents;
  std::string reason;
};

// The permission bits a newly created file gets, as open(O_CREAT, 0666)
// would give it.
mode_t NewFileMode();

// The whole of the regular file `name` in `folder`, read only when it is at
// most `maxBytes` long.
FolderFileRead ReadRegularFileIn(int folder, const std::string& name, std::size_t maxBytes);

// What is at `name` in `folder`, not following a link: nothing when no file
// has that name; a failure, with errno's text, when it cannot be told.
Result<std::optional<struct stat>> StatusIn(int folder, const std::string& name);

}  // namespace tessaly::cut
