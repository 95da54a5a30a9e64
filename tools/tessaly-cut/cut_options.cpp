// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/cut_options.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "tools/tessaly-cut/option_table.h"
#include "tools/tessaly-cut/option_value.h"

namespace tessaly::cut {
namespace {

// One argument split into the option's name and the value written with it:
// "--name=value", or a short option with its value attached ("-j4").
struct SpelledOption {
  std::string_view name;
  std::optional<std::string_view> value;
};

SpelledOption Spelling(std::string_view argument) {
  if (const std::size_t equals = argument.find('=');
      argument.starts_with("--") && equals != std::string_view::npos) {
    return {argument.substr(0, equals), argument.substr(equals + 1)};
  }
  if (!argument.starts_with("--") && argument.size() > 2) {
    return {argument.substr(0, 2), argument.substr(2)};
  }
  return {argument, std::nullopt};
}

bool IsInput(std::string_view argument) {
  return argument.empty() || argument == "-" || argument.front() != '-';
}

// The options as they are read, with the rows given so far: some rules look
// at what was given rather than at the values.
class CommandLineReading {
 public:
  explicit CommandLineReading(std::span<const std::string_view> arguments)
      : arguments_(arguments), sidecar_(SidecarGiven(arguments)) {}

  Outcome ReadAll() {
    for (next_ = 0; next_ < arguments_.size();) {
      const std::string_view argument = arguments_[next_++];
      if (onlyInputs_ || IsInput(argument)) {
        options_.inputs.emplace_back(argument);
      } else if (argument == "--") {
        onlyInputs_ = true;
      } else if (Outcome read = ReadOption(argument); !read) {
        return read;
      }
    }
    return Succeeded();
  }

  bool Given(const OptionRow& row) const {
    return std::find(given_.begin(), given_.end(), &row) != given_.end();
  }

  // -q and -v exclude each other; the one given sets the verbosity.
  Outcome ApplyVerbosity() {
    std::vector<const OptionRow*> levels;
    for (const OptionRow& row : OptionRows()) {
      if (std::holds_alternative<VerbosityLevel>(row.value) && Given(row)) {
        levels.push_back(&row);
      }
    }
    if (levels.size() > 1) {
      return Outcome::Failure(std::string(levels[0]->shortName) + " and " +
                              std::string(levels[1]->shortName) + " cannot be used together");
    }
    if (!levels.empty()) {
      options_.verbosity = std::get<VerbosityLevel>(levels[0]->value).level;
    }
    return Succeeded();
  }

  CutOptions& Options() { return options_; }

 private:
  // --cut and --chapters-into take no file with --sidecar, wherever on the
  // line --sidecar stands, so the options are looked through for it first.
  static bool SidecarGiven(std::span<const std::string_view> arguments) {
    for (const std::string_view argument : arguments) {
      if (argument == "--") {
        return false;
      }
      if (const OptionRow* row = FindOption(argument); row != nullptr) {
        if (const auto* flag = std::get_if<Switch>(&row->value);
            flag != nullptr && flag->field == &CutOptions::sidecar) {
          return true;
        }
      }
    }
    return false;
  }

  Outcome ReadBeside(const RemuxedRecording& kind, const SpelledOption& spelled) {
    if (spelled.value) {
      return Outcome::Failure(std::string(spelled.name) +
                              " takes no file with --sidecar, which writes it beside the "
                              "recording");
    }
    options_.*kind.wanted = true;
    return Succeeded();
  }

  Outcome ReadOption(std::string_view argument) {
    const SpelledOption spelled = Spelling(argument);
    const OptionRow* row = FindOption(spelled.name);
    // A value attached to an option that takes none makes an unknown option.
    if (row == nullptr || (!TakesValue(*row) && spelled.value)) {
      return Outcome::Failure("unknown option '" + std::string(argument) + "' (see --help)");
    }
    given_.push_back(row);
    if (const auto* flag = std::get_if<Switch>(&row->value)) {
      options_.*flag->field = true;
      if (flag->alsoOn != nullptr) {
        options_.*flag->alsoOn = true;
      }
      return Succeeded();
    }
    if (!TakesValue(*row)) {
      return Succeeded();
    }
    if (const auto* remuxed = std::get_if<RemuxedRecording>(&row->value); remuxed && sidecar_) {
      return ReadBeside(*remuxed, spelled);
    }
    std::optional<std::string_view> value = spelled.value;
    if (!value) {
      if (next_ == arguments_.size()) {
        return Outcome::Failure("option " + std::string(spelled.name) + " needs a value");
      }
      value = arguments_[next_++];
    }
    return ApplyOptionValue(*row, spelled.name, *value, options_);
  }

  std::span<const std::string_view> arguments_;
  std::size_t next_ = 0;
  bool sidecar_ = false;
  bool onlyInputs_ = false;
  std::vector<const OptionRow*> given_;
  CutOptions options_;
};

Outcome CheckCombination(const CutOptions& options) {
  if (options.inputs.empty()) {
    return Outcome::Failure("no input file given (see --help)");
  }
  const auto standardInputs = std::count(options.inputs.begin(), options.inputs.end(), "-");
  if (standardInputs > 1) {
    return Outcome::Failure("standard input (-) can be read only once");
  }
  if (standardInputs == 1 && options.outputDirectory) {
    return Outcome::Failure(
        "standard input (-) has no name for result files in --output-dir; use -o FILE");
  }
  if (options.outputFile && options.outputDirectory) {
    return Outcome::Failure("-o and --output-dir cannot be used together");
  }
  if (options.sidecar && (options.outputFile || options.outputDirectory)) {
    return Outcome::Failure("--sidecar cannot be used with -o or --output-dir");
  }
  if (options.force && !options.sidecar) {
    return Outcome::Failure("--force only applies to --sidecar");
  }
  if (options.recursive && !options.sidecar) {
    return Outcome::Failure("--recursive only applies to folders given with --sidecar");
  }
  if ((options.cut || options.chaptersInto) && standardInputs > 0) {
    return Outcome::Failure(
        "--cut and --chapters-into read the recording twice, so it must be a file, not standard "
        "input");
  }
  if (!options.sidecar && (options.cut || options.chaptersInto) && options.inputs.size() > 1) {
    return Outcome::Failure(
        "--cut and --chapters-into write one file for one input; --sidecar writes one beside each "
        "recording");
  }
  if (options.sidecar) {
    if (standardInputs > 0) {
      return Outcome::Failure("--sidecar needs recordings in files, not standard input");
    }
    return Succeeded();
  }
  if (options.formats.size() > 1 && !options.outputDirectory) {
    return Outcome::Failure(
        "several formats need --output-dir or --sidecar (one file per input and format)");
  }
  if (options.inputs.size() > 1 && !options.outputDirectory) {
    for (const OutputFormat format : options.formats) {
      if (format != OutputFormat::kJson && format != OutputFormat::kCsv) {
        return Outcome::Failure("--format " + std::string(FormatName(format)) +
                                " with several inputs needs --output-dir (one file per input)");
      }
    }
  }
  return Succeeded();
}

bool FormatGiven(const CommandLineReading& reading) {
  for (const OptionRow& row : OptionRows()) {
    if (std::holds_alternative<FormatList>(row.value) && reading.Given(row)) {
      return true;
    }
  }
  return false;
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLineReading reading(arguments);
  if (Outcome read = reading.ReadAll(); !read) {
    return ParsedCommandLine::Failure(std::move(read.error));
  }
  if (Outcome verbosity = reading.ApplyVerbosity(); !verbosity) {
    return ParsedCommandLine::Failure(std::move(verbosity.error));
  }
  CutOptions& options = reading.Options();
  if (options.showHelp || options.showVersion) {
    return ParsedCommandLine::Success(std::move(options));
  }
  // Beside a recording the edit list is what players look for.
  if (options.sidecar && !FormatGiven(reading)) {
    options.formats = {OutputFormat::kEdl};
  }
  if (Outcome combination = CheckCombination(options); !combination) {
    return ParsedCommandLine::Failure(std::move(combination.error));
  }
  // --set runs after --mode, so the last --set 10 is the mode that runs.
  for (const AnalyzerSetting& setting : options.settings) {
    if (setting.id == kModeParameter) {
      options.mode = setting.value;
    }
  }
  return ParsedCommandLine::Success(std::move(options));
}

int CoresPerInput(const CutOptions& options, unsigned cores) {
  const int jobs = std::max(1, std::min(options.jobs, static_cast<int>(options.inputs.size())));
  return std::max(1, static_cast<int>(cores) / jobs);
}

int DecodeThreadsPerInput(const CutOptions& options, unsigned cores) {
  if (options.decodeThreads) return *options.decodeThreads;
  return CoresPerInput(options, cores);
}

}  // namespace tessaly::cut
