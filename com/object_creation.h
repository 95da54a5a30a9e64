// SPDX-License-Identifier: MIT
// Loading in-process servers and creating their objects.
//
//   // By class ID, through the module the settings store names for it:
//   ComPtr<IBaseFilter> filter;
//   HRESULT hr = CoCreateInstance(CLSID_CutAnalyzerFilter, nullptr, CLSCTX_INPROC_SERVER,
//                                 IID_IBaseFilter, filter.ReceiveVoid());
//
//   // Straight from a module file, registered or not:
//   std::string error;
//   auto module = tessaly::com::InprocModule::Load("/opt/tessaly/libtessaly_filter.so", &error);
//   if (module) hr = module->CreateInstance(CLSID_CutAnalyzerFilter, nullptr, IID_IBaseFilter,
//                                           filter.ReceiveVoid());
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "com/unknown.h"
#include "platform/settings_store.h"

namespace tessaly::com {

// A loaded module that exports the in-process server entry points. Once
// loaded a module stays loaded for the life of the process, as a COM host
// keeps its in-process servers; copies of this object name the same module.
class InprocModule {
 public:
  // Empty when the module cannot be loaded; `error`, when given, then says why.
  static std::optional<InprocModule> Load(const std::filesystem::path& file,
                                          std::string* error = nullptr);

  // DllGetClassObject of the module; CO_E_ERRORINDLL when it exports none.
  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const;
  // Asks the module's class factory for `clsid` to create an object.
  HRESULT CreateInstance(REFCLSID clsid, LPUNKNOWN outer, REFIID riid, void** ppv) const;
  // DllCanUnloadNow, DllRegisterServer and DllUnregisterServer.
  HRESULT CanUnloadNow() const;
  HRESULT RegisterServer() const;
  HRESULT UnregisterServer() const;

 private:
  explicit InprocModule(void* handle) : handle_(handle) {}
  void* Entry(const char* name) const;

  void* handle_;
};

// Creation by class ID: looks up the class's in-process server in `store`
// (REGDB_E_CLASSNOTREG when it has none), loads it (CO_E_DLLNOTFOUND when
// that fails) and creates the object through its class factory.
HRESULT CreateInstanceByClsid(const platform::SettingsStore& store, REFCLSID clsid, LPUNKNOWN outer,
                              REFIID riid, void** ppv);

}  // namespace tessaly::com

// CreateInstanceByClsid on the machine-wide settings store
// (platform::SettingsStore::DefaultRoot()). Only CLSCTX_INPROC_SERVER exists.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, void** ppv);
