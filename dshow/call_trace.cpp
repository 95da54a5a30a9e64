// SPDX-License-Identifier: MIT
#include "dshow/call_trace.h"

#ifndef NDEBUG

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace tessaly::dshow {

void TraceCallOnce(const char* where, const char* name) {
  static const bool enabled = std::getenv("TESSALY_TRACE_CALLS") != nullptr;
  if (!enabled) return;
  // Diagnostics only: the set of names already reported in this process.
  static std::mutex mutex;
  static std::set<std::string> seen;
  std::lock_guard lock(mutex);
  if (seen.insert(std::string(where) + " " + name).second) {
    std::fprintf(stderr, "tessaly-trace: %s %s\n", where, name);
  }
}

}  // namespace tessaly::dshow

#endif
