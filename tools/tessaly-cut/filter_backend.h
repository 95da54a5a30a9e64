// SPDX-License-Identifier: MIT
// The real analysis: the Tessaly filter module, loaded and driven exactly as a
// host application drives it, through its class factory, its control
// interfaces and a filter graph of the host layer.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tools/result/result.h"
#include "tools/tessaly-cut/analysis_backend.h"

namespace tessaly::cut {

// The module's file name on this platform.
inline constexpr const char* kFilterModuleName = "libtessaly_filter.so";

struct FilterModuleLocation {
  std::filesystem::path path;
  std::string source;  // how it was found, for -v
};

// --filter-module when given; else the module next to the executable, in
// the installed library directory, or where its registration points.
Result<FilterModuleLocation> FindFilterModule(const std::optional<std::string>& explicitPath,
                                              const std::filesystem::path& executableDirectory);

class FilterModuleBackend : public AnalysisBackend {
 public:
  static Result<std::unique_ptr<FilterModuleBackend>> Load(const std::filesystem::path& module);
  ~FilterModuleBackend() override;

  const std::filesystem::path& ModulePath() const { return modulePath_; }

  Result<AnalysisLists> Analyse(const AnalysisRequest& request, const PcmPull& pull) const override;

  class Module;

 private:
  FilterModuleBackend(std::filesystem::path modulePath, std::unique_ptr<Module> module);

  std::filesystem::path modulePath_;
  std::unique_ptr<Module> module_;
};

}  // namespace tessaly::cut
