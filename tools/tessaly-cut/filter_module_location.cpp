// SPDX-License-Identifier: MIT
#include <system_error>

#include "com/server_registry.h"
#include "platform/settings_store.h"
#include "tessaly/cut_analyzer.h"
#include "tools/tessaly-cut/filter_backend.h"

// The installed module's directory relative to the installed tool's
// directory, so that a moved installation still finds its own module.
#ifndef TESSALY_MODULEDIR_FROM_BINDIR
#define TESSALY_MODULEDIR_FROM_BINDIR "../lib/tessaly"
#endif

namespace tessaly::cut {

Result<FilterModuleLocation> FindFilterModule(const std::optional<std::string>& explicitPath,
                                              const std::filesystem::path& executableDirectory) {
  using Found = Result<FilterModuleLocation>;
  std::error_code ignored;
  if (explicitPath) {
    const std::filesystem::path path = std::filesystem::absolute(*explicitPath, ignored);
    if (!std::filesystem::exists(path, ignored)) {
      return Found::Failure("filter module " + *explicitPath + " does not exist");
    }
    if (!std::filesystem::is_regular_file(path, ignored)) {
      return Found::Failure(
          "filter module " + *explicitPath + " is not a regular file" +
          (std::filesystem::is_directory(path, ignored) ? " but a directory" : ""));
    }
    return Found::Success({path, "given with --filter-module"});
  }
  // The build tree keeps the module next to the tool; an installation keeps
  // it in its library directory, found from the tool's own directory.
  const std::filesystem::path beside = executableDirectory / kFilterModuleName;
  if (std::filesystem::is_regular_file(beside, ignored)) {
    return Found::Success({beside, "next to tessaly-cut"});
  }
  const std::filesystem::path installed =
      (executableDirectory / TESSALY_MODULEDIR_FROM_BINDIR / kFilterModuleName).lexically_normal();
  if (std::filesystem::is_regular_file(installed, ignored)) {
    return Found::Success({installed, "installed with tessaly-cut"});
  }
  const platform::SettingsStore store(platform::SettingsStore::DefaultRoot());
  if (const auto registered = com::FindInprocServer(store, CLSID_CutAnalyzerFilter)) {
    if (std::filesystem::is_regular_file(registered->module, ignored)) {
      return Found::Success(
          {registered->module, "registered for the filter's class ID in " + store.Root().string()});
    }
  }
  return Found::Failure("cannot find the filter module " + std::string(kFilterModuleName) +
                        " (looked next to tessaly-cut in " + executableDirectory.string() +
                        ", in " + installed.parent_path().string() +
                        " and in the registration); name it "
                        "with --filter-module PATH");
}

}  // namespace tessaly::cut
