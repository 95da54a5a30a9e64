// SPDX-License-Identifier: MIT
// tessaly-cut's configuration file: long options without their "--", one
// per line, for every run, and [channel NAME] sections whose options apply
// only to recordings of that broadcast service:
//
//   # comments and empty lines are skipped
//   jobs = 4
//   verify
//   [channel Das Erste HD]
//   mode = 11
//   set = ratio-centre=14
//
// Options of the file come first, a channel's section next and the command
// line last, so the command line always wins and --set lists add up in that
// order. A file cannot name an output, an input or the filter module (it
// would pick where results go or which code runs), and a section holds only
// options of the analysis. Every mistake is reported as FILE:LINE: reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/result/result.h"

namespace tessaly::cut {

struct ConfigurationEntry {
  std::string name;                  // "jobs"
  std::optional<std::string> value;  // none for a switch
  int line = 0;
};

struct ChannelSection {
  std::string channel;
  int line = 0;
  std::vector<ConfigurationEntry> entries;
};

struct CutConfiguration {
  std::string path;
  std::vector<ConfigurationEntry> general;
  std::vector<ChannelSection> channels;
};

// The file's contents as read from `path`, each entry checked against the
// option table; or FILE:LINE: what is wrong.
Result<CutConfiguration> ParseCutConfiguration(std::string_view text, const std::string& path);

// The section for the channel `name` (compared without regard to ASCII
// case), or none.
const ChannelSection* SectionFor(const CutConfiguration& configuration, std::string_view name);

// The entries as command-line arguments ("--jobs=4", "--verify").
std::vector<std::string> AsArguments(const std::vector<ConfigurationEntry>& entries);

// Where the file is, in the environment of the run.
struct ConfigurationPlaces {
  std::optional<std::string> given;          // --config FILE
  std::optional<std::string> xdgConfigHome;  // $XDG_CONFIG_HOME
  std::optional<std::string> home;           // $HOME
  std::string system = "/etc/tessaly/cut.conf";
};

// --config FILE; else $XDG_CONFIG_HOME/tessaly/cut.conf (with $HOME/.config
// for an unset or empty $XDG_CONFIG_HOME) when it exists; else
// /etc/tessaly/cut.conf when it exists; else none.
std::optional<std::string> ConfigurationPath(const ConfigurationPlaces& places);

// The FILE of --config FILE or --config=FILE among `arguments` (up to a
// "--"), the last one given; none without.
std::optional<std::string> GivenConfiguration(const std::vector<std::string_view>& arguments);

// Reads and parses the file at `path`.
Result<CutConfiguration> ReadCutConfiguration(const std::string& path);

}  // namespace tessaly::cut
