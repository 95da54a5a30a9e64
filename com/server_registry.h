// SPDX-License-Identifier: MIT
// Where an in-process server is recorded in the settings store, the POSIX
// stand-in for the registry's class root:
//
//   CLSID\{clsid}                     @ = the class's name
//   CLSID\{clsid}\InprocServer32      @ = full path of the module
//                                     ThreadingModel = "Both" (or another model)
//
// Registration writes these keys, creation by class ID reads them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "com/guid.h"
#include "platform/settings_store.h"

namespace tessaly::com {

// "CLSID\{...}".
std::string ClassKeyPath(REFCLSID clsid);
// "CLSID\{...}\InprocServer32".
std::string InprocServerKeyPath(REFCLSID clsid);

bool RegisterInprocServer(platform::SettingsStore& store, REFCLSID clsid, std::string_view name,
                          const std::filesystem::path& module, std::string_view threadingModel);
// Removes the class's key with everything under it; a missing key counts as removed.
bool UnregisterInprocServer(platform::SettingsStore& store, REFCLSID clsid);

struct InprocServerEntry {
  std::filesystem::path module;
  std::string threadingModel;  // empty when the entry names none
};
std::optional<InprocServerEntry> FindInprocServer(const platform::SettingsStore& store,
                                                  REFCLSID clsid);

}  // namespace tessaly::com
