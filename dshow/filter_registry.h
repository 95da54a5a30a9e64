// SPDX-License-Identifier: MIT
// Filter registrations in the settings store, the stand-in for the filter
// mapper's registry entries. A filter registered in a category:
//
//   CLSID\{category}\Instance\{clsid}     FriendlyName = "name"
//                                         CLSID = "{clsid}"
//                                         Merit = dword
//   ...\Instance\{clsid}\Pins\000         Name = "Input"
//                                         IsRendered, IsOutput, ZeroAllowed,
//                                         ManyAllowed = dword 0 or 1
//                                         ConnectsToFilter = "{clsid}"
//                                         ConnectsToPin = "pin name"
//   ...\Pins\000\Types\000                MajorType = "{guid}", MinorType = "{guid}"
//
// Pins and types are numbered in their setup order. The class's own server
// entry (com/server_registry.h) is separate; listing joins the two.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "com/guid.h"
#include "dshow/setup.h"
#include "platform/settings_store.h"

namespace tessaly::dshow {

struct RegisteredMediaType {
  GUID majorType = GUID_NULL;
  GUID minorType = GUID_NULL;
};

struct RegisteredPin {
  std::string name;
  bool rendered = false;
  bool output = false;
  bool zeroAllowed = false;
  bool manyAllowed = false;
  CLSID connectsToFilter = CLSID_NULL;
  std::string connectsToPin;
  std::vector<RegisteredMediaType> mediaTypes;
};

struct RegisteredFilter {
  CLSID clsid = CLSID_NULL;
  std::string name;
  DWORD merit = 0;
  std::vector<RegisteredPin> pins;
  // The in-process server that creates the filter, when one is registered.
  std::optional<std::filesystem::path> module;
};

// "CLSID\{category}\Instance\{clsid}".
std::string FilterInstanceKeyPath(REFCLSID category, REFCLSID clsid);

// Replaces any earlier registration of the same filter in the category.
bool RegisterFilter(platform::SettingsStore& store, REFCLSID category,
                    const AMOVIESETUP_FILTER& filter);
bool UnregisterFilter(platform::SettingsStore& store, REFCLSID category, REFCLSID clsid);

// The filters of a category, ordered by the class IDs' string form. Entries
// whose instance key carries no parsable CLSID are skipped.
std::vector<RegisteredFilter> ListRegisteredFilters(
    const platform::SettingsStore& store, REFCLSID category = CLSID_LegacyAmFilterCategory);

}  // namespace tessaly::dshow
