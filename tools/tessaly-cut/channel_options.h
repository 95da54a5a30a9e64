// SPDX-License-Identifier: MIT
// Per-channel settings: each recording's broadcast service (a VDR info file
// in its folder, else the service name its container carries) picks the
// [channel NAME] section of the configuration file whose options it is
// analysed with.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/result/result.h"
#include "tools/tessaly-cut/cut_configuration.h"
#include "tools/tessaly-cut/cut_options.h"
#include "tools/tessaly-cut/media_library.h"

namespace tessaly::cut {

struct RecordingChannel {
  std::string name;
  std::string source;  // "the VDR info file", "the stream's service name"
};

// The channel of `recording`, or none.
std::optional<RecordingChannel> ChannelOf(const std::string& recording, const MediaLibrary& media);

using ChannelLookup = std::function<std::optional<RecordingChannel>(const std::string&)>;

// Each input's options: `options` with the analysis options of its
// channel's section in place, the command line still winning. The channel
// is --channel when given, else what `lookup` finds. `commandLine`
// is what `options` was parsed from, after the file's general options.
// `note` is told, for -v, what applied to each input.
Result<std::vector<CutOptions>> OptionsPerInput(
    const CutOptions& options, const CutConfiguration& configuration,
    const std::vector<std::string>& commandLine, const ChannelLookup& lookup,
    const std::function<void(const std::string&)>& note);

}  // namespace tessaly::cut
