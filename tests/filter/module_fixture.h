// SPDX-License-Identifier: MIT
// The filter module as a host meets it: the built module file, the
// registration tool, and a settings store of the test's own.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>

#include "platform/settings_store.h"
#include "tests/support/temporary_directory.h"

namespace tessaly::test {

inline const std::filesystem::path kFilterModule = TESSALY_FILTER_MODULE_PATH;
inline const std::filesystem::path kRegistrationTool = TESSALY_REGSVR_PATH;

struct ToolRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

inline std::string Quoted(const std::filesystem::path& path) {
  std::string quoted = "'";
  quoted.append(path.string()).append("'");
  return quoted;
}

// Joins command-line words with spaces.
inline std::string Words(std::initializer_list<std::string> words) {
  std::string joined;
  for (const auto& word : words) {
    if (!joined.empty()) joined.push_back(' ');
    joined.append(word);
  }
  return joined;
}

// Runs tessaly-regsvr with `arguments` (already quoted where needed).
inline ToolRun RunRegistrationTool(const std::string& arguments,
                                   const std::filesystem::path& scratch) {
  const auto log = scratch / "tool.log";
  const std::string command =
      Words({Quoted(kRegistrationTool), arguments, ">", Quoted(log), "2>&1"});
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

// A settings store in a temporary directory that the module's own lookups
// (which honour TESSALY_SETTINGS_ROOT) also see while the object lives.
class IsolatedSettings {
 public:
  IsolatedSettings() : store_(root_.Path() / "settings") {
    const char* previous = std::getenv("TESSALY_SETTINGS_ROOT");
    if (previous != nullptr) previous_ = previous;
    setenv("TESSALY_SETTINGS_ROOT", store_.Root().c_str(), 1);
  }
  ~IsolatedSettings() {
    if (previous_) {
      setenv("TESSALY_SETTINGS_ROOT", previous_->c_str(), 1);
    } else {
      unsetenv("TESSALY_SETTINGS_ROOT");
    }
  }
  IsolatedSettings(const IsolatedSettings&) = delete;
  IsolatedSettings& operator=(const IsolatedSettings&) = delete;

  platform::SettingsStore& Store() { return store_; }
  const std::filesystem::path& Scratch() const { return root_.Path(); }
  std::string RootArgument() const { return Words({"--root", Quoted(store_.Root())}); }

 private:
  TemporaryDirectory root_;
  platform::SettingsStore store_;
  std::optional<std::string> previous_;
};

}  // namespace tessaly::test
