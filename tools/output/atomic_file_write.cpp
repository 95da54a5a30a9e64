// SPDX-License-Identifier: MIT
#include "tools/output/atomic_file_write.h"

#include "tools/output/output_files.h"

namespace tessaly::cut {

Outcome WriteFileAtomically(const std::filesystem::path& path, const std::string& contents) {
  OutputFiles files;
  files.Add(path.string(), contents);
  return files.Commit();
}

}  // namespace tessaly::cut
