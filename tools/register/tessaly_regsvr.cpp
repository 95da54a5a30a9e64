// tessaly-regsvr: registers and unregisters filter modules, in the manner of
// regsvr32, and lists the registered filters.
//
//   tessaly-regsvr [--root DIR] MODULE        call the module's DllRegisterServer
//   tessaly-regsvr [--root DIR] -u MODULE     call the module's DllUnregisterServer
//   tessaly-regsvr [--root DIR] -l            list the filters of the filter category
//
// DIR replaces the machine-wide settings store (TESSALY_SETTINGS_ROOT).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/guid.h"
#include "com/object_creation.h"
#include "dshow/filter_registry.h"
#include "platform/settings_store.h"

namespace {

enum class Action { kRegister, kUnregister, kList };

struct Options {
  Action action = Action::kRegister;
  std::optional<std::string> root;
  std::optional<std::filesystem::path> module;
};

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: tessaly-regsvr [--root DIR] MODULE      register the module's classes and filters\n"
      "       tessaly-regsvr [--root DIR] -u MODULE   unregister them\n"
      "       tessaly-regsvr [--root DIR] -l          list the registered filters\n"
      "  --root DIR   settings store to use instead of the machine-wide one\n",
      out);
}

std::optional<Options> ParseArguments(const std::vector<std::string_view>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "-u" || argument == "--unregister") {
      options.action = Action::kUnregister;
    } else if (argument == "-l" || argument == "--list") {
      options.action = Action::kList;
    } else if (argument == "--root") {
      if (++i == arguments.size()) return std::nullopt;
      options.root = std::string(arguments[i]);
    } else if (!argument.empty() && argument.front() == '-') {
      return std::nullopt;
    } else if (options.module) {
      return std::nullopt;  // one module at a time
    } else {
      options.module = std::filesystem::path(argument);
    }
  }
  const bool needsModule = options.action != Action::kList;
  if (needsModule != options.module.has_value()) return std::nullopt;
  return options;
}

std::string MeritName(DWORD merit) {
  char text[64];
  const char* name = merit >= MERIT_PREFERRED    ? "preferred"
                     : merit >= MERIT_NORMAL     ? "normal"
                     : merit >= MERIT_UNLIKELY   ? "unlikely"
                     : merit >= MERIT_DO_NOT_USE ? "do not use"
                                                 : "below do not use";
  std::snprintf(text, sizeof text, "0x%08X (%s)", static_cast<unsigned>(merit), name);
  return text;
}

int List(const tessaly::platform::SettingsStore& store) {
  const auto filters = tessaly::dshow::ListRegisteredFilters(store);
  for (const auto& filter : filters) {
    std::printf("%s \"%s\"\n", tessaly::com::GuidToString(filter.clsid).c_str(),
                filter.name.c_str());
    std::printf("  merit  %s\n", MeritName(filter.merit).c_str());
    std::printf("  module %s\n", filter.module ? filter.module->c_str() : "(no server entry)");
    for (const auto& pin : filter.pins) {
      std::printf("  pin \"%s\" %s%s%s%s\n", pin.name.c_str(), pin.output ? "output" : "input",
                  pin.rendered ? ", rendered" : "", pin.zeroAllowed ? ", zero allowed" : "",
                  pin.manyAllowed ? ", many allowed" : "");
      for (const auto& type : pin.mediaTypes) {
        std::printf("    type %s %s\n", tessaly::com::GuidToString(type.majorType).c_str(),
                    tessaly::com::GuidToString(type.minorType).c_str());
      }
    }
  }
  if (filters.empty()) std::puts("no filters registered");
  return 0;
}

int CallModule(const std::filesystem::path& module, Action action) {
  std::string error;
  const auto loaded = tessaly::com::InprocModule::Load(std::filesystem::absolute(module), &error);
  if (!loaded) {
    std::fprintf(stderr, "tessaly-regsvr: cannot load %s: %s\n", module.c_str(), error.c_str());
    return kExitFailure;
  }
  const bool registering = action == Action::kRegister;
  const HRESULT hr = registering ? loaded->RegisterServer() : loaded->UnregisterServer();
  if (FAILED(hr)) {
    std::fprintf(stderr, "tessaly-regsvr: %s of %s failed with 0x%08X\n",
                 registering ? "DllRegisterServer" : "DllUnregisterServer", module.c_str(),
                 static_cast<unsigned>(hr));
    return kExitFailure;
  }
  std::printf("%s %s\n", registering ? "registered" : "unregistered", module.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  for (const auto argument : arguments) {
    if (argument == "-h" || argument == "--help") {
      PrintUsage(stdout);
      return 0;
    }
  }
  const auto options = ParseArguments(arguments);
  if (!options) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  // The module reads the store's root from the environment, as the
  // analyzer does, so the override must be in place before it loads.
  if (options->root && setenv("TESSALY_SETTINGS_ROOT", options->root->c_str(), 1) != 0) {
    std::perror("tessaly-regsvr: setenv");
    return kExitFailure;
  }
  if (options->action == Action::kList) {
    return List(tessaly::platform::SettingsStore(tessaly::platform::SettingsStore::DefaultRoot()));
  }
  return CallModule(*options->module, options->action);
}
