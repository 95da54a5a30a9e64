// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/channel_options.h"

#include <filesystem>
#include <system_error>

#include "tools/formats/vdr_info_channel.h"

namespace tessaly::cut {
namespace {

// The options a section may change, taken from the run parsed with it.
void TakeAnalysisOptions(const CutOptions& from, CutOptions& to) {
  // Only these fields are taken over. Others, such as the inputs, keep the values of the run
  // itself, whatever the second parse made of them.
  to.mode = from.mode;
  to.settings = from.settings;
  to.startOffsetSeconds = from.startOffsetSeconds;
  to.audioStream = from.audioStream;
  to.bufferMilliseconds = from.bufferMilliseconds;
  to.verify = from.verify;
  to.verifyWithout = from.verifyWithout;
  to.verifyBothModes = from.verifyBothModes;
}

}  // namespace

std::optional<RecordingChannel> ChannelOf(const std::string& recording, const MediaLibrary& media) {
  // A VDR recording is named by its folder or by one of its pieces.
  const std::filesystem::path named(recording);
  // The overload with an error code returns false instead of throwing, so a name that cannot be
  // examined, or is no folder, is treated as a piece and its parent folder is tried.
  std::error_code notFolder;
  const std::filesystem::path folder =
      std::filesystem::is_directory(named, notFolder) ? named : named.parent_path();
  // A folder without the .rec ending, or one that yields no channel name, falls through to the
  // service name in the stream.
  if (folder.extension() == ".rec") {
    if (auto name = ReadVdrChannelName(folder)) {
      return RecordingChannel{*name, "the VDR info file"};
    }
  }
  if (auto name = media.ServiceName(recording)) {
    return RecordingChannel{*name, "the stream's service name"};
  }
  return std::nullopt;
}

Result<std::vector<CutOptions>> OptionsPerInput(
    const CutOptions& options, const CutConfiguration& configuration,
    const std::vector<std::string>& commandLine, const ChannelLookup& lookup,
    const std::function<void(const std::string&)>& note) {
  using PerInput = Result<std::vector<CutOptions>>;
  // Every input starts with the run's own options, so one without a channel or a matching section
  // keeps them unchanged.
  std::vector<CutOptions> perInput(options.inputs.size(), options);
  if (configuration.channels.empty()) {
    return PerInput::Success(std::move(perInput));
  }
  for (std::size_t i = 0; i < options.inputs.size(); ++i) {
    const std::string& input = options.inputs[i];
    // --channel applies to all inputs and spares the lookup. Standard input, "-", is not looked
    // up, so without --channel it has no channel.
    const std::optional<RecordingChannel> channel =
        options.channel ? RecordingChannel{*options.channel, "--channel"}
        : input == "-"  ? std::nullopt
                        : lookup(input);
    if (!channel) {
      note(input + ": no channel name found, no [channel] section applies");
      continue;
    }
    const ChannelSection* section = SectionFor(configuration, channel->name);
    if (section == nullptr) {
      note(input + ": channel \"" + channel->name + "\" (from " + channel->source +
           "): no [channel] section for it in " + configuration.path);
      continue;
    }
    // The order sets the precedence: general options, then the section's, then the command line,
    // with the later ones meant to win. If all three set the mode, the command line's is kept.
    // Parsing the whole list again lets the section slip in between, which could not be done on
    // the already parsed `options`.
    std::vector<std::string> arguments = AsArguments(configuration.general);
    const std::vector<std::string> sectionArguments = AsArguments(section->entries);
    arguments.insert(arguments.end(), sectionArguments.begin(), sectionArguments.end());
    arguments.insert(arguments.end(), commandLine.begin(), commandLine.end());
    // The views point into the strings of `arguments`, which must therefore stay unchanged until
    // parsing is done.
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    const ParsedCommandLine parsed = ParseCommandLine(views);
    // One section that does not parse fails the whole call, even if earlier inputs were fine. The
    // message leads with the file and the section's line, in the form path:line.
    if (!parsed.value) {
      return PerInput::Failure(configuration.path + ":" + std::to_string(section->line) +
                               ": [channel " + section->channel + "]: " + parsed.error);
    }
    TakeAnalysisOptions(*parsed.value, perInput[i]);
    note(input + ": channel \"" + channel->name + "\" (from " + channel->source + "): [channel " +
         section->channel + "] of " + configuration.path + " (line " +
         std::to_string(section->line) + ") applied");
  }
  return PerInput::Success(std::move(perInput));
}

}  // namespace tessaly::cut
