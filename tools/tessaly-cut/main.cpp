// SPDX-License-Identifier: MIT
// tessaly-cut: finds the commercial breaks in TV recordings.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/tessaly-cut/channel_options.h"
#include "tools/tessaly-cut/configuration_notice.h"
#include "tools/tessaly-cut/console.h"
#include "tools/tessaly-cut/cut_configuration.h"
#include "tools/tessaly-cut/cut_options.h"
#include "tools/tessaly-cut/filter_backend.h"
#include "tools/tessaly-cut/help_text.h"
#include "tools/tessaly-cut/input_run.h"
#include "tools/tessaly-cut/library_walk.h"
#include "tools/tessaly-cut/media_module.h"
#include "tools/tessaly-cut/terminal_resize_watch.h"

namespace {

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

std::filesystem::path ExecutableDirectory(const char* argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    return self.parent_path();
  }
  return std::filesystem::absolute(argv0, error).parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessaly::cut;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  // --help and --version answer whatever the configuration file holds.
  if (const ParsedCommandLine plain = ParseCommandLine(arguments);
      plain.value && (plain.value->showHelp || plain.value->showVersion)) {
    std::cout << (plain.value->showHelp ? HelpText() : VersionText());
    return kExitSuccess;
  }
  const std::optional<std::string> configurationPath =
      ConfigurationPath({GivenConfiguration(arguments), EnvironmentValue("XDG_CONFIG_HOME"),
                         EnvironmentValue("HOME")});
  CutConfiguration configuration;
  if (configurationPath) {
    Result<CutConfiguration> read = ReadCutConfiguration(*configurationPath);
    if (!read) {
      std::cerr << "tessaly-cut: " << read.error << '\n';
      return kExitFailed;
    }
    configuration = std::move(*read.value);
  }
  // The file's options first, so that the command line wins.
  std::vector<std::string> allArguments = AsArguments(configuration.general);
  allArguments.insert(allArguments.end(), arguments.begin(), arguments.end());
  const ParsedCommandLine parsed =
      ParseCommandLine(std::vector<std::string_view>(allArguments.begin(), allArguments.end()));
  if (!parsed.value) {
    std::cerr << "tessaly-cut: " << parsed.error
              << (configurationPath ? " (with the options of " + *configurationPath + ")" : "")
              << '\n';
    return kExitFailed;
  }
  CutOptions options = *parsed.value;

  if (options.sidecar) {
    Result<std::vector<std::string>> recordings = RecordingsOf(options.inputs, options.recursive);
    if (!recordings) {
      std::cerr << "tessaly-cut: " << recordings.error << '\n';
      return kExitFailed;
    }
    options.inputs = std::move(*recordings.value);
  }

  // A file size limit (ulimit -f) is a write error to report, not a reason
  // to die with a half-written file.
  std::signal(SIGXFSZ, SIG_IGN);

  ConsoleSettings settings;
  settings.progress = options.verbosity != Verbosity::kQuiet && ::isatty(STDERR_FILENO) == 1;
  settings.columns = [] { return TerminalColumns(STDERR_FILENO); };
  Console console(std::cerr, settings, [] { return std::chrono::steady_clock::now(); });
  // Started before any other thread, which all inherit its blocked signal.
  std::optional<TerminalResizeWatch> resizeWatch;
  if (settings.progress) {
    resizeWatch.emplace([&console] { console.Redraw(); });
  }

  const std::filesystem::path executableDirectory = ExecutableDirectory(argv[0]);
  const auto location = FindFilterModule(options.filterModule, executableDirectory);
  if (!location) {
    console.Message("tessaly-cut: " + location.error);
    return kExitFailed;
  }
  auto loaded = FilterModuleBackend::Load(location.value->path);
  if (!loaded) {
    console.Message("tessaly-cut: " + loaded.error);
    return kExitFailed;
  }
  const std::unique_ptr<FilterModuleBackend> backend = std::move(*loaded.value);
  if (options.verbosity == Verbosity::kVerbose) {
    console.Message("tessaly-cut: filter module " + backend->ModulePath().string() + " (" +
                    location.value->source + ")");
    if (options.mode == 11) {
      console.Message("tessaly-cut: " + ConfigurationNotice(backend->ModulePath().parent_path()));
    }
  }
  if (options.verbosity == Verbosity::kVerbose) {
    console.Message(configurationPath ? "tessaly-cut: configuration file " + *configurationPath
                                      : std::string("tessaly-cut: no configuration file"));
  }
  // FFmpeg's libraries are loaded only once an input needs them.
  const MediaModule media(executableDirectory, TESSALY_MODULEDIR_FROM_BINDIR);
  const std::vector<std::string> commandLine(arguments.begin(), arguments.end());
  const auto channelOf = [&media](const std::string& recording) {
    return ChannelOf(recording, media);
  };
  const Result<std::vector<CutOptions>> perInput =
      OptionsPerInput(options, configuration, commandLine, channelOf, [&](const std::string& note) {
        if (options.verbosity == Verbosity::kVerbose) {
          console.Message(kMessagePrefix + note);
        }
      });
  if (!perInput) {
    console.Message(kMessagePrefix + perInput.error);
    return kExitFailed;
  }
  return RunInputs(options, *perInput.value, *backend, media, std::cout, console);
}
