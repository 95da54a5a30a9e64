// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/cut_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "verification/cue_table.h"

namespace tessaly::cut {
namespace {

struct FormatEntry {
  std::string_view name;
  std::string_view suffix;
  OutputFormat format;
};

constexpr std::array<FormatEntry, 7> kFormats = {{
    {"json", ".json", OutputFormat::kJson},
    {"edl", ".edl", OutputFormat::kEdl},
    {"ffmetadata", ".ffmetadata", OutputFormat::kFfmetadata},
    {"csv", ".csv", OutputFormat::kCsv},
    {"txt", ".txt", OutputFormat::kFrameList},
    {"marks", ".marks", OutputFormat::kVdrMarks},
    {"svg", ".svg", OutputFormat::kSvg},
}};

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  if (text.empty()) {
    return false;
  }
  // from_chars accepts no leading '+'; people do write it.
  if (text.front() == '+' && text.size() > 1 && text[1] != '-') {
    text.remove_prefix(1);
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseIntegerIn(std::string_view text, long long low, long long high, int& value) {
  long long parsed = 0;
  if (!ParseNumber(text, parsed) || parsed < low || parsed > high) {
    return false;
  }
  value = static_cast<int>(parsed);
  return true;
}

bool ParseInt32(std::string_view text, std::int32_t& value) {
  return ParseNumber(text, value);
}

// Splits a comma-separated list of format names.
bool ParseFormats(std::string_view text, std::vector<OutputFormat>& formats, std::string& error) {
  formats.clear();
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    bool known = false;
    for (const FormatEntry& entry : kFormats) {
      if (entry.name == name) {
        known = true;
        bool repeated = false;
        for (const OutputFormat existing : formats) {
          repeated = repeated || existing == entry.format;
        }
        if (!repeated) {
          formats.push_back(entry.format);
        }
      }
    }
    if (!known) {
      error = "unknown format '" + std::string(name) +
              "' for --format (json, edl, ffmetadata, csv, txt, marks or svg)";
      return false;
    }
    if (comma == std::string_view::npos) {
      return true;
    }
    text.remove_prefix(comma + 1);
  }
}

// Settings the filter keeps itself: a value that would make it analyse
// nothing is refused rather than passed off as "no break found".
std::string RefusedSetting(const AnalyzerSetting& setting) {
  if (setting.id == kAnalysisEnabledParameter && setting.value != 1) {
    return "parameter 9 would switch the analysis off, so nothing would be analysed";
  }
  if (setting.id == kModeParameter && setting.value != 10 && setting.value != 11) {
    return "the mode (parameter 10) must be 10 or 11; the filter analyses nothing in any other";
  }
  return {};
}

// The filter keeps the offset as a signed 32-bit count of 0.1 s, taking
// the tenths whole from the 100 ns units it is given.
constexpr std::string_view kStartOffsetRange = "-214748364.8 to 214748364.7";

bool IsRepresentableStartOffset(double seconds) {
  if (std::fabs(seconds) > 1.0e9) {
    return false;
  }
  const std::int64_t tenths = StartOffsetUnits(seconds) / 1'000'000;
  return tenths >= std::numeric_limits<std::int32_t>::min() &&
         tenths <= std::numeric_limits<std::int32_t>::max();
}

// Options that take a value, with the long and short spellings.
enum class ValueOption {
  kMode,
  kSet,
  kStartOffset,
  kFormat,
  kOutput,
  kOutputDir,
  kEdlAction,
  kJobs,
  kDecodeThreads,
  kAudioStream,
  kBufferMs,
  kFilterModule,
  kVerifyWithout
};

struct ValueOptionName {
  std::string_view name;
  ValueOption option;
};

constexpr std::array<ValueOptionName, 16> kValueOptions = {{
    {"--mode", ValueOption::kMode},
    {"--set", ValueOption::kSet},
    {"--start-offset", ValueOption::kStartOffset},
    {"--format", ValueOption::kFormat},
    {"-f", ValueOption::kFormat},
    {"--output", ValueOption::kOutput},
    {"-o", ValueOption::kOutput},
    {"--output-dir", ValueOption::kOutputDir},
    {"--edl-action", ValueOption::kEdlAction},
    {"--jobs", ValueOption::kJobs},
    {"-j", ValueOption::kJobs},
    {"--decode-threads", ValueOption::kDecodeThreads},
    {"--audio-stream", ValueOption::kAudioStream},
    {"--buffer-ms", ValueOption::kBufferMs},
    {"--filter-module", ValueOption::kFilterModule},
    {"--verify-without", ValueOption::kVerifyWithout},
}};

bool ApplyValue(ValueOption option, std::string_view name, std::string_view value,
                CutOptions& options, std::string& error) {
  std::string quoted(1, '\'');
  quoted.append(value);
  quoted.push_back('\'');
  switch (option) {
    case ValueOption::kMode:
      if (value != "10" && value != "11") {
        error = "--mode must be 10 or 11, not " + quoted;
        return false;
      }
      options.mode = value == "10" ? 10 : 11;
      return true;
    case ValueOption::kSet: {
      const std::size_t equals = value.find('=');
      AnalyzerSetting setting{};
      if (equals == std::string_view::npos || !ParseInt32(value.substr(0, equals), setting.id) ||
          !ParseInt32(value.substr(equals + 1), setting.value)) {
        error = "--set needs ID=VALUE with two whole numbers, not " + quoted;
        return false;
      }
      if (std::string refusal = RefusedSetting(setting); !refusal.empty()) {
        error = "--set " + std::string(value) + ": " + refusal;
        return false;
      }
      options.settings.push_back(setting);
      return true;
    }
    case ValueOption::kStartOffset: {
      double seconds = 0.0;
      if (!ParseNumber(value, seconds) || !std::isfinite(seconds)) {
        error = "--start-offset needs a number of seconds, not " + quoted;
        return false;
      }
      if (!IsRepresentableStartOffset(seconds)) {
        error = "--start-offset must be from " + std::string(kStartOffsetRange) + " seconds, not " +
                quoted;
        return false;
      }
      options.startOffsetSeconds = seconds;
      return true;
    }
    case ValueOption::kFormat:
      return ParseFormats(value, options.formats, error);
    case ValueOption::kOutput:
      if (value.empty()) {
        error = std::string(name) + " needs a file name";
        return false;
      }
      if (value == "-") {
        options.outputFile.reset();  // standard output, as without -o
      } else {
        options.outputFile = std::string(value);
      }
      return true;
    case ValueOption::kOutputDir:
      if (value.empty()) {
        error = "--output-dir needs a directory";
        return false;
      }
      options.outputDirectory = std::string(value);
      return true;
    case ValueOption::kEdlAction:
      if (!ParseIntegerIn(value, 0, 3, options.edlAction)) {
        error = "--edl-action must be 0, 1, 2 or 3, not " + quoted;
        return false;
      }
      return true;
    case ValueOption::kJobs:
      if (!ParseIntegerIn(value, 1, 256, options.jobs)) {
        error = std::string(name) + " must be a whole number from 1 to 256, not " + quoted;
        return false;
      }
      return true;
    case ValueOption::kDecodeThreads: {
      int threads = 0;
      if (!ParseIntegerIn(value, 1, 256, threads)) {
        error = "--decode-threads must be a whole number from 1 to 256, not " + quoted;
        return false;
      }
      options.decodeThreads = threads;
      return true;
    }
    case ValueOption::kAudioStream: {
      int stream = 0;
      if (!ParseIntegerIn(value, 0, std::numeric_limits<int>::max(), stream)) {
        error = "--audio-stream needs a stream index (0, 1, ...), not " + quoted;
        return false;
      }
      options.audioStream = stream;
      return true;
    }
    case ValueOption::kBufferMs:
      if (!ParseIntegerIn(value, 1, 10000, options.bufferMilliseconds)) {
        error = "--buffer-ms must be a whole number of milliseconds from 1 to 10000, not " + quoted;
        return false;
      }
      return true;
    case ValueOption::kVerifyWithout: {
      // Switches detection cues off, to measure what each contributes.
      std::string_view rest = value;
      while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view rule = rest.substr(0, comma);
        const auto& cues = verification::kCues;
        if (std::none_of(cues.begin(), cues.end(),
                         [&](const verification::CueRow& row) { return row.name == rule; })) {
          std::string names;
          for (const verification::CueRow& row : cues) {
            names += (names.empty() ? "" : ", ") + std::string(row.name);
          }
          error = "--verify-without takes cues from " + names + ", not " + quoted;
          return false;
        }
        options.verifyWithout.emplace_back(rule);
        if (comma == std::string_view::npos) {
          break;
        }
        rest = rest.substr(comma + 1);
      }
      options.verify = true;
      return true;
    }
    case ValueOption::kFilterModule:
      if (value.empty()) {
        error = "--filter-module needs a path";
        return false;
      }
      options.filterModule = std::string(value);
      return true;
  }
  return false;
}

const ValueOptionName* FindValueOption(std::string_view name) {
  for (const ValueOptionName& entry : kValueOptions) {
    if (entry.name == name) {
      return &entry;
    }
  }
  return nullptr;
}

std::string CheckCombination(const CutOptions& options) {
  if (options.inputs.empty()) {
    return "no input file given (see --help)";
  }
  const auto standardInputs = std::count(options.inputs.begin(), options.inputs.end(), "-");
  if (standardInputs > 1) {
    return "standard input (-) can be read only once";
  }
  if (standardInputs == 1 && options.outputDirectory) {
    return "standard input (-) has no name for result files in --output-dir; use -o FILE";
  }
  if (options.outputFile && options.outputDirectory) {
    return "-o and --output-dir cannot be used together";
  }
  if (options.sidecar && (options.outputFile || options.outputDirectory)) {
    return "--sidecar cannot be used with -o or --output-dir";
  }
  if (options.force && !options.sidecar) {
    return "--force only applies to --sidecar";
  }
  if (options.sidecar) {
    for (const std::string& input : options.inputs) {
      if (input == "-") {
        return "--sidecar needs recordings in files, not standard input";
      }
    }
    return {};
  }
  if (options.formats.size() > 1 && !options.outputDirectory) {
    return "several formats need --output-dir or --sidecar (one file per input and format)";
  }
  if (options.inputs.size() > 1 && !options.outputDirectory) {
    for (const OutputFormat format : options.formats) {
      if (format != OutputFormat::kJson && format != OutputFormat::kCsv) {
        return "--format " + std::string(FormatName(format)) +
               " with several inputs needs --output-dir (one file per input)";
      }
    }
  }
  return {};
}

}  // namespace

std::int64_t StartOffsetUnits(double seconds) {
  return std::llround(seconds * 1e7);
}

double AppliedStartOffsetSeconds(double seconds) {
  return static_cast<double>(StartOffsetUnits(seconds) / 1'000'000) / 10.0;
}

std::string_view FormatSuffix(OutputFormat format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) {
      return entry.suffix;
    }
  }
  return {};
}

std::string_view FormatName(OutputFormat format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) {
      return entry.name;
    }
  }
  return {};
}

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CutOptions options;
  bool quiet = false;
  bool verbose = false;
  bool onlyInputs = false;
  bool formatGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (onlyInputs || argument.empty() || argument == "-" || argument.front() != '-') {
      options.inputs.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyInputs = true;
    } else if (argument == "--help" || argument == "-h") {
      options.showHelp = true;
    } else if (argument == "--version" || argument == "-V") {
      options.showVersion = true;
    } else if (argument == "--quiet" || argument == "-q") {
      quiet = true;
    } else if (argument == "--verbose" || argument == "-v") {
      verbose = true;
    } else if (argument == "--verify") {
      options.verify = true;
    } else if (argument == "--sidecar") {
      options.sidecar = true;
    } else if (argument == "--force") {
      options.force = true;
    } else {
      // "--name=value" or "--name value"; short options also as "-j4".
      std::string_view name = argument;
      std::optional<std::string_view> value;
      if (const std::size_t equals = argument.find('=');
          argument.starts_with("--") && equals != std::string_view::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
      } else if (!argument.starts_with("--") && argument.size() > 2) {
        name = argument.substr(0, 2);
        value = argument.substr(2);
      }
      const ValueOptionName* option = FindValueOption(name);
      if (option == nullptr) {
        return {std::nullopt, "unknown option '" + std::string(argument) + "' (see --help)"};
      }
      if (!value) {
        if (i + 1 == arguments.size()) {
          return {std::nullopt, "option " + std::string(name) + " needs a value"};
        }
        value = arguments[++i];
      }
      std::string error;
      if (!ApplyValue(option->option, name, *value, options, error)) {
        return {std::nullopt, error};
      }
      formatGiven = formatGiven || option->option == ValueOption::kFormat;
    }
  }
  if (quiet && verbose) {
    return {std::nullopt, "-q and -v cannot be used together"};
  }
  options.verbosity = quiet     ? Verbosity::kQuiet
                      : verbose ? Verbosity::kVerbose
                                : Verbosity::kNormal;
  if (options.showHelp || options.showVersion) {
    return {options, {}};
  }
  // Beside a recording the edit list is what players look for.
  if (options.sidecar && !formatGiven) {
    options.formats = {OutputFormat::kEdl};
  }
  if (std::string error = CheckCombination(options); !error.empty()) {
    return {std::nullopt, error};
  }
  // --set runs after --mode, so the last --set 10 is the mode that runs.
  for (const AnalyzerSetting& setting : options.settings) {
    if (setting.id == kModeParameter) {
      options.mode = setting.value;
    }
  }
  return {options, {}};
}

int DecodeThreadsPerInput(const CutOptions& options, unsigned cores) {
  if (options.decodeThreads) return *options.decodeThreads;
  const int jobs = std::max(1, std::min(options.jobs, static_cast<int>(options.inputs.size())));
  return std::max(1, static_cast<int>(cores) / jobs);
}

}  // namespace tessaly::cut
