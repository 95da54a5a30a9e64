#include "tools/tessaly-cut/atomic_file_write.h"

#include <fstream>
#include <system_error>

namespace tessaly::cut {

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents,
                         std::string& error) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) {
      error = "cannot create " + temporary.string();
      return false;
    }
    file << contents;
    file.close();
    if (file.fail()) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      error = "cannot write " + temporary.string();
      return false;
    }
  }
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    std::filesystem::remove(temporary, code);
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace tessaly::cut
