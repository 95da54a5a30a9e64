// SPDX-License-Identifier: MIT
#include "com/server_registry.h"

namespace tessaly::com {

std::string ClassKeyPath(REFCLSID clsid) {
  return "CLSID\\" + GuidToString(clsid);
}

std::string InprocServerKeyPath(REFCLSID clsid) {
  return ClassKeyPath(clsid) + "\\InprocServer32";
}

bool RegisterInprocServer(platform::SettingsStore& store, REFCLSID clsid, std::string_view name,
                          const std::filesystem::path& module, std::string_view threadingModel) {
  const std::string server = InprocServerKeyPath(clsid);
  return store.SetString(ClassKeyPath(clsid), "@", name) &&
         store.SetString(server, "@", module.string()) &&
         store.SetString(server, "ThreadingModel", threadingModel);
}

bool UnregisterInprocServer(platform::SettingsStore& store, REFCLSID clsid) {
  return store.DeleteKey(ClassKeyPath(clsid));
}

std::optional<InprocServerEntry> FindInprocServer(const platform::SettingsStore& store,
                                                  REFCLSID clsid) {
  const std::string server = InprocServerKeyPath(clsid);
  auto module = store.ReadString(server, "@");
  if (!module || module->empty()) return std::nullopt;
  return InprocServerEntry{*module, store.ReadString(server, "ThreadingModel").value_or("")};
}

}  // namespace tessaly::com
