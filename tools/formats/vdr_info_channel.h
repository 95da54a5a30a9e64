// SPDX-License-Identifier: MIT
// The channel of a VDR recording, from the "info" file of its folder (VDR
// 1.7 on; "info.vdr" before): the line "C CHANNEL-ID NAME". Only the name
// is read here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::cut {

// NAME of the first C line of `info`, without a ";PROVIDER" VDR may add;
// nothing when there is none.
std::optional<std::string> VdrInfoChannelName(std::string_view info);

// The channel of the recording folder `folder`, from its info file; nothing
// when it has none.
std::optional<std::string> ReadVdrChannelName(const std::filesystem::path& folder);

}  // namespace tessaly::cut
