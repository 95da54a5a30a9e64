// SPDX-License-Identifier: MIT
// The command line of tessaly-cut as a plain record, and the pure function that
// builds it from the arguments as the option table (option_table.h) says.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/result/result.h"

namespace tessaly::cut {

enum class OutputFormat { kJson, kEdl, kFfmetadata, kCsv, kFrameList, kVdrMarks, kSvg };
enum class Verbosity { kQuiet, kNormal, kVerbose };

// The file-name suffix of each format's result file in --output-dir.
std::string_view FormatSuffix(OutputFormat format);
std::string_view FormatName(OutputFormat format);
std::optional<OutputFormat> FormatNamed(std::string_view name);
// "json, edl, ... or svg".
std::string FormatNamesInWords();

// The filter's own parameters (tessaly/cut_analyzer.h), which --set is
// checked against.
inline constexpr std::int32_t kAnalysisEnabledParameter = 9;
inline constexpr std::int32_t kModeParameter = 10;

struct AnalyzerSetting {
  std::int32_t id;
  std::int32_t value;

  bool operator==(const AnalyzerSetting&) const = default;
};

struct CutOptions {
  std::vector<std::string> inputs;
  // Each default here is also the default of the option's row, which a
  // test holds them to.
  std::int32_t mode = 10;                 // the mode that runs: --mode or the last --set 10
  std::vector<AnalyzerSetting> settings;  // in command-line order
  std::optional<double> startOffsetSeconds;
  std::vector<OutputFormat> formats{OutputFormat::kJson};
  std::optional<std::string> outputFile;
  std::optional<std::string> outputDirectory;
  bool sidecar = false;    // results beside each recording (sidecar_paths.h)
  bool recursive = false;  // folders of --sidecar with their subfolders
  bool force = false;      // --sidecar may replace files tessaly-cut did not write
  // --cut and --chapters-into: a new recording, stream-copied, without the
  // breaks or with chapters. The file is unset with --sidecar, which puts
  // it beside the recording (sidecar_paths.h).
  bool cut = false;
  std::optional<std::string> cutFile;
  bool chaptersInto = false;
  std::optional<std::string> chaptersFile;
  int edlAction = 3;
  int jobs = 1;
  // Threads that decode one input; unset: the cores available, divided
  // among the jobs.
  std::optional<int> decodeThreads;
  Verbosity verbosity = Verbosity::kNormal;
  std::optional<int> audioStream;
  int bufferMilliseconds = 100;
  std::optional<std::string> filterModule;
  std::optional<std::string> configFile;  // --config: read before the command line
  std::optional<std::string> channel;     // the broadcast service of every input, if told
  bool follow = false;         // read a recording still being written until it stops growing
  int followIdleSeconds = 30;  // --follow ends once nothing was added for this long
  bool verify = false;         // check the filter's breaks against the audio
  std::vector<std::string> verifyWithout;  // detection cues switched off (kCues)
  // --verify with the filter also run in its other mode on the same audio,
  // whose segments are a finding beside the run's own.
  bool verifyBothModes = false;
  // The archive of earlier recordings whose repeated stretches feed --verify
  // (which it switches on).
  std::optional<std::string> archive;
  bool showHelp = false;
  bool showVersion = false;

  bool operator==(const CutOptions&) const = default;
};

// The `cores` available divided among the jobs that run at once (at least
// one).
int CoresPerInput(const CutOptions& options, unsigned cores);
// The threads each input is decoded with: --decode-threads, or else its
// cores (CoresPerInput).
int DecodeThreadsPerInput(const CutOptions& options, unsigned cores);

// Either options or one line saying what is wrong with the command line.
using ParsedCommandLine = Result<CutOptions>;

// `arguments` excludes the program name.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> arguments);

}  // namespace tessaly::cut
