// SPDX-License-Identifier: MIT
#include "tests/windows_host/segment_report.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tessaly::windows_host {
namespace {

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::string Record(const CutResultRecord& record) {
  char text[160];
  std::snprintf(text, sizeof text,
                "%016" PRIx64 " %016" PRIx64 " %016" PRIx64 "  (%.17g %.17g %.17g)\n",
                Bits(record.start), Bits(record.end), Bits(record.length), record.start, record.end,
                record.length);
  return text;
}

std::string List(ICutAnalyzerControl& control, std::uint8_t selector, const char* name) {
  std::int32_t count = -1;
  HRESULT hr = control.GetResultCount(selector, &count);
  char text[96];
  if (FAILED(hr) || count < 0) {
    std::snprintf(text, sizeof text, "%s error GetResultCount 0x%08lx\n", name,
                  static_cast<unsigned long>(hr));
    return text;
  }
  std::vector<CutResultRecord> records(static_cast<std::size_t>(count) + 1);
  hr = control.GetResults(selector, count, records.data());
  if (FAILED(hr)) {
    std::snprintf(text, sizeof text, "%s error GetResults 0x%08lx\n", name,
                  static_cast<unsigned long>(hr));
    return text;
  }
  std::snprintf(text, sizeof text, "%s %d\n", name, static_cast<int>(count));
  std::string report = text;
  for (std::int32_t i = 0; i < count; ++i) report += Record(records[static_cast<std::size_t>(i)]);
  return report;
}

}  // namespace

std::string SegmentReport(ICutAnalyzerControl& control) {
  return List(control, kProgrammeSegments, "programme") +
         List(control, kCommercialSegments, "commercial");
}

}  // namespace tessaly::windows_host
