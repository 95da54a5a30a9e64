// SPDX-License-Identifier: MIT
// tessaly-regsvr: registers and unregisters filter modules, in the manner of
// regsvr32, and lists the registered filters.
//
//   tessaly-regsvr [--root DIR] MODULE        call the module's DllRegisterServer
//   tessaly-regsvr [--root DIR] -u MODULE     call the module's DllUnregisterServer
//   tessaly-regsvr [--root DIR] -l            list the filters of the filter category
//
// DIR replaces the machine-wide settings store (TESSALY_SETTINGS_ROOT).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/guid.h"
#include "com/object_creation.h"
#include "dshow/filter_registry.h"
#include "platform/settings_store.h"
#include "tessaly/version.h"

// Where an installation keeps the filter module, for the examples.
#ifndef TESSALY_INSTALLED_FILTER_MODULE
#define TESSALY_INSTALLED_FILTER_MODULE "libtessaly_filter.so"
#endif

namespace {

enum class Action { kRegister, kUnregister, kList };

struct Options {
  Action action = Action::kRegister;
  std::optional<std::string> root;
  std::optional<std::filesystem::path> module;
};

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: tessaly-regsvr [--root DIR] MODULE      register the module's classes and filters\n"
    "       tessaly-regsvr [--root DIR] -u MODULE   unregister them\n"
    "       tessaly-regsvr [--root DIR] -l          list the registered filters\n";

std::string HelpText() {
  return std::string(R"(NAME
    tessaly-regsvr - register filter modules and list the registered filters

SYNOPSIS
    tessaly-regsvr [--root DIR] MODULE
    tessaly-regsvr [--root DIR] -u MODULE
    tessaly-regsvr [--root DIR] -l

DESCRIPTION
    Registers the classes and filters of a filter module such as
    libtessaly_filter.so by calling its DllRegisterServer, so that host
    applications can create them by class ID; -u calls DllUnregisterServer
    and removes them again, -l lists the filters of the filter category
    with name, merit, module and pins.

    Registrations live in the settings store, a directory tree that stands
    in for the machine-wide registry. Writing to the machine-wide store
    needs root; a store of your own works without.

OPTIONS
    -u, --unregister
        Unregister MODULE instead of registering it.
    -l, --list
        List the registered filters.
    --root DIR
        Use the settings store in DIR instead of the machine-wide one.
    -h, --help
        Show this text.
    -V, --version
        Show the version.

ENVIRONMENT
    TESSALY_SETTINGS_ROOT
        The settings store to use when --root is not given.

FILES
    )") + tessaly::platform::SettingsStore::BuiltInRoot().string() +
         R"(
        The machine-wide settings store.

EXIT STATUS
    0   done
    1   the module cannot be loaded, its registration failed, or the
        settings store cannot be written
    2   the command line is wrong

EXAMPLES
    sudo tessaly-regsvr )" TESSALY_INSTALLED_FILTER_MODULE R"(
    tessaly-regsvr --root ~/.local/share/tessaly/settings libtessaly_filter.so
    tessaly-regsvr -l
)";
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

// Why the store at `root` cannot be written to, if it cannot: it must exist
// (it is created if missing) and be writable.
std::optional<std::string> StoreWriteProblem(const std::filesystem::path& root) {
  if (const auto error = tessaly::platform::SettingsStore(root).CreateRoot()) {
    return error.message();
  }
  if (access(root.c_str(), W_OK) != 0) return std::strerror(errno);
  return std::nullopt;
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
      std::fputs(HelpText().c_str(), stdout);
      return 0;
    }
    if (argument == "-V" || argument == "--version") {
      std::puts("tessaly-regsvr " TESSALY_VERSION_STRING);
      return 0;
    }
  }
  const auto options = ParseArguments(arguments);
  if (!options) {
    std::fputs(kUsage, stderr);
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
  const auto root = tessaly::platform::SettingsStore::DefaultRoot();
  if (const auto problem = StoreWriteProblem(root)) {
    std::fprintf(stderr,
                 "tessaly-regsvr: cannot write the settings store %s: %s\n"
                 "tessaly-regsvr: %s writes there; run it as root, or use a store of your own "
                 "with --root DIR or TESSALY_SETTINGS_ROOT=DIR\n",
                 root.c_str(), problem->c_str(),
                 options->action == Action::kRegister ? "registering" : "unregistering");
    return kExitFailure;
  }
  return CallModule(*options->module, options->action);
}
