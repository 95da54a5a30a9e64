// SPDX-License-Identifier: MIT
// tessaly-cut's command line: arbitrary arguments (the input split at NUL
// bytes) give either options or one line saying what is wrong.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "tools/tessaly-cut/cut_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> arguments;
  std::size_t start = 0;
  while (start <= text.size() && arguments.size() < 64) {
    const auto end = text.find('\0', start);
    arguments.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  const auto parsed = tessaly::cut::ParseCommandLine(arguments);
  tessaly::fuzz::Require(parsed.value.has_value() != !parsed.error.empty(),
                         "options or an error, never both or neither");
  if (parsed.value) {
    tessaly::fuzz::Require(parsed.value->jobs >= 1, "at least one job");
    tessaly::fuzz::Require(!parsed.value->formats.empty(), "at least one format");
  }
  return 0;
}
