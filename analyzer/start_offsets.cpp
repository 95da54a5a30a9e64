// SPDX-License-Identifier: MIT
#include "analyzer/start_offsets.h"

#include <algorithm>
#include <string>

namespace tessaly {

std::uint32_t ReadRegistryStartOffset(const platform::Platform& platform,
                                      std::uint32_t previousMs) {
  std::uint32_t offset = previousMs;
  if (const auto host = platform.HostBaseName()) {
    const std::string key = std::string(kStartOffsetKeyPrefix) + *host;
    offset = platform.ReadMachineDword(key, kStartOffsetValueName).value_or(previousMs);
  }
  return std::min(offset, kStartOffsetCeilingMs);
}

void AdjustResultTimes(AnalysisResults& results, double startOffsetSeconds,
                       std::uint32_t registryOffsetMs) {
  for (auto* list : {&results.programme, &results.commercial}) {
    for (auto& record : *list) {
      record.start += startOffsetSeconds;
      record.end += startOffsetSeconds;
    }
  }
  const double registrySeconds = registryOffsetMs / 1000.0;
  for (auto& record : results.programme) record.end += registrySeconds;
  for (auto& record : results.commercial) record.start += registrySeconds;
}

}  // namespace tessaly
