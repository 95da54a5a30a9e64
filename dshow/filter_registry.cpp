// SPDX-License-Identifier: MIT
#include "dshow/filter_registry.h"

#include <cstdio>

#include "com/server_registry.h"
#include "com/text.h"

namespace tessaly::dshow {
namespace {

std::string Numbered(unsigned index) {
  char text[16];
  std::snprintf(text, sizeof text, "%03u", index);
  return text;
}

std::string WideToStore(LPCWSTR text) {
  return text != nullptr ? com::Utf8FromWide(text) : std::string();
}

GUID GuidOrNull(const CLSID* guid) {
  return guid != nullptr ? *guid : GUID_NULL;
}

bool WritePin(platform::SettingsStore& store, const std::string& key, const AMOVIESETUP_PIN& pin) {
  bool written = store.SetString(key, "Name", WideToStore(pin.strName)) &&
                 store.SetDword(key, "IsRendered", pin.bRendered != FALSE) &&
                 store.SetDword(key, "IsOutput", pin.bOutput != FALSE) &&
                 store.SetDword(key, "ZeroAllowed", pin.bZero != FALSE) &&
                 store.SetDword(key, "ManyAllowed", pin.bMany != FALSE) &&
                 store.SetString(key, "ConnectsToFilter",
                                 com::GuidToString(GuidOrNull(pin.clsConnectsToFilter))) &&
                 store.SetString(key, "ConnectsToPin", WideToStore(pin.strConnectsToPin));
  for (UINT t = 0; written && t < pin.nMediaTypes; ++t) {
    const std::string typeKey = key + "\\Types\\" + Numbered(t);
    const AMOVIESETUP_MEDIATYPE& type = pin.lpMediaType[t];
    written =
        store.SetString(typeKey, "MajorType", com::GuidToString(GuidOrNull(type.clsMajorType))) &&
        store.SetString(typeKey, "MinorType", com::GuidToString(GuidOrNull(type.clsMinorType)));
  }
  return written;
}

GUID ReadGuid(const platform::SettingsStore& store, const std::string& key, const char* name) {
  const auto text = store.ReadString(key, name);
  if (!text) return GUID_NULL;
  return com::GuidFromString(*text).value_or(GUID_NULL);
}

bool ReadFlag(const platform::SettingsStore& store, const std::string& key, const char* name) {
  return store.ReadDword(key, name).value_or(0) != 0;
}

RegisteredPin ReadPin(const platform::SettingsStore& store, const std::string& key) {
  RegisteredPin pin;
  pin.name = store.ReadString(key, "Name").value_or("");
  pin.rendered = ReadFlag(store, key, "IsRendered");
  pin.output = ReadFlag(store, key, "IsOutput");
  pin.zeroAllowed = ReadFlag(store, key, "ZeroAllowed");
  pin.manyAllowed = ReadFlag(store, key, "ManyAllowed");
  pin.connectsToFilter = ReadGuid(store, key, "ConnectsToFilter");
  pin.connectsToPin = store.ReadString(key, "ConnectsToPin").value_or("");
  const std::string typesKey = key + "\\Types";
  for (const std::string& type : store.SubKeys(typesKey)) {
    const std::string typeKey = typesKey + "\\" + type;
    pin.mediaTypes.push_back(
        {ReadGuid(store, typeKey, "MajorType"), ReadGuid(store, typeKey, "MinorType")});
  }
  return pin;
}

std::string InstancesKeyPath(REFCLSID category) {
  return com::ClassKeyPath(category) + "\\Instance";
}

}  // namespace

std::string FilterInstanceKeyPath(REFCLSID category, REFCLSID clsid) {
  return InstancesKeyPath(category) + "\\" + com::GuidToString(clsid);
}

bool RegisterFilter(platform::SettingsStore& store, REFCLSID category,
                    const AMOVIESETUP_FILTER& filter) {
  if (filter.clsID == nullptr) return false;
  const std::string key = FilterInstanceKeyPath(category, *filter.clsID);
  if (!store.DeleteKey(key)) return false;
  bool written = store.SetString(key, "FriendlyName", WideToStore(filter.strName)) &&
                 store.SetString(key, "CLSID", com::GuidToString(*filter.clsID)) &&
                 store.SetDword(key, "Merit", filter.dwMerit);
  for (UINT p = 0; written && p < filter.nPins; ++p) {
    written = WritePin(store, key + "\\Pins\\" + Numbered(p), filter.lpPin[p]);
  }
  if (!written) store.DeleteKey(key);
  return written;
}

bool UnregisterFilter(platform::SettingsStore& store, REFCLSID category, REFCLSID clsid) {
  return store.DeleteKey(FilterInstanceKeyPath(category, clsid));
}

std::vector<RegisteredFilter> ListRegisteredFilters(const platform::SettingsStore& store,
                                                    REFCLSID category) {
  std::vector<RegisteredFilter> filters;
  const std::string instances = InstancesKeyPath(category);
  for (const std::string& instance : store.SubKeys(instances)) {
    const std::string key = instances + "\\" + instance;
    const auto clsidText = store.ReadString(key, "CLSID");
    const auto clsid = com::GuidFromString(clsidText.value_or(instance));
    if (!clsid) continue;
    RegisteredFilter filter;
    filter.clsid = *clsid;
    filter.name = store.ReadString(key, "FriendlyName").value_or("");
    filter.merit = store.ReadDword(key, "Merit").value_or(0);
    const std::string pinsKey = key + "\\Pins";
    for (const std::string& pin : store.SubKeys(pinsKey)) {
      filter.pins.push_back(ReadPin(store, pinsKey + "\\" + pin));
    }
    if (const auto server = com::FindInprocServer(store, *clsid)) filter.module = server->module;
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace tessaly::dshow
