// SPDX-License-Identifier: MIT
// One option of tessaly-cut's command line as a row of the option table: its
// spellings, the kind of value it takes with its range and the field of
// CutOptions it sets, its default, and its paragraph in --help. The parser,
// its messages and --help all read the rows.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/tessaly-cut/cut_options.h"

namespace tessaly::cut {

// An option without a value, which sets a field to true.
struct Switch {
  bool CutOptions::*field;
  bool CutOptions::*alsoOn = nullptr;  // a switch it implies
};

// -q and -v: how much is said. Applied once the whole line is read, since
// the two exclude each other whatever their order.
struct VerbosityLevel {
  Verbosity level;
};

// One of a few whole numbers, spelled exactly ("10", not "+10" or "010").
struct NumberChoice {
  std::array<int, 2> choices;
  int CutOptions::*field;
};

// A whole number from `low` to `high`, for a field with a default or one that
// stays unset unless given.
struct WholeNumber {
  long long low;
  long long high;
  std::variant<int CutOptions::*, std::optional<int> CutOptions::*> field;
};

// Seconds that the filter's start offset can hold (tessaly/start_offset.h).
struct StartOffsetSeconds {
  std::optional<double> CutOptions::*field;
};

// A file or folder name, never empty; "-" means standard output where
// `dashIsStandardOutput`, which leaves the field unset.
struct PathName {
  std::optional<std::string> CutOptions::*field;
  bool dashIsStandardOutput = false;
};

// A new recording made from the input (--cut, --chapters-into): OUT names
// it, except with --sidecar, where the option takes no value and the file
// goes beside the recording.
struct RemuxedRecording {
  bool CutOptions::*wanted;
  std::optional<std::string> CutOptions::*file;
};

// --set ID=VALUE, repeatable, kept in command-line order.
struct AnalyzerSettingList {
  std::vector<AnalyzerSetting> CutOptions::*field;
};

// Format names separated by commas, each kept once in the order given.
struct FormatList {
  std::vector<OutputFormat> CutOptions::*field;
};

// Detection cues (verification/cue_table.h) separated by commas; naming any
// also switches `switchedOn` on.
struct CueList {
  std::vector<std::string> CutOptions::*field;
  bool CutOptions::*switchedOn;
};

using OptionValue =
    std::variant<Switch, VerbosityLevel, NumberChoice, WholeNumber, StartOffsetSeconds, PathName,
                 RemuxedRecording, AnalyzerSettingList, FormatList, CueList>;

struct OptionRow {
  std::string_view name = {};       // "--jobs"
  std::string_view shortName = {};  // "-j", or empty
  std::string_view valueName = {};  // "N" in --help; empty for an option without a value
  OptionValue value;
  // The default as it would be written on the command line; empty where the
  // field stays unset, false or empty unless the option is given.
  std::string_view defaultValue = {};
  // What a bad value is told, after the option's name: "must be 0, 1, 2 or
  // 3". Empty for a WholeNumber: "must be a whole number from LOW to HIGH".
  std::string_view expects = {};
  // The paragraph under the option in --help, lines without their indent.
  std::string_view help = {};
};

bool TakesValue(const OptionRow& row);

}  // namespace tessaly::cut
