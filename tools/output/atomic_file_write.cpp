// SPDX-License-Identifier: MIT
#include "tools/output/atomic_file_write.h"

#include "tools/output/output_files.h"

namespace tessaly::cut {

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents,
                         std::string& error) {
  OutputFiles files;
  files.Add(path.string(), contents);
  return files.Commit(error);
}

}  // namespace tessaly::cut
