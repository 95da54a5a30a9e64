// SPDX-License-Identifier: MIT
// The broadcast service (channel) a recording came from, as its container
// says: a transport stream's service description (FFmpeg's program and
// stream metadata "service_name"), or the same tag at the file's level
// where a remuxer kept it.
#pragma once

#include <optional>
#include <string>

namespace tessaly::cut {

// The first non-empty service name of the file named `name`; nothing when
// it has none or cannot be opened.
std::optional<std::string> ProbeServiceName(const std::string& name);

}  // namespace tessaly::cut
