// SPDX-License-Identifier: MIT
#include "com/object_creation.h"

#include <dlfcn.h>

#include "com/ComPtr.h"
#include "com/server_registry.h"

namespace tessaly::com {
namespace {

template <typename Function>
Function EntryAs(void* symbol) {
  return reinterpret_cast<Function>(symbol);
}

}  // namespace

std::optional<InprocModule> InprocModule::Load(const std::filesystem::path& file,
                                               std::string* error) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    if (error != nullptr) {
      const char* reason = dlerror();
      *error = reason != nullptr ? reason : "cannot load " + file.string();
    }
    return std::nullopt;
  }
  return InprocModule(handle);
}

void* InprocModule::Entry(const char* name) const {
  return dlsym(handle_, name);
}

HRESULT InprocModule::GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  const auto entry = EntryAs<LPFNGETCLASSOBJECT>(Entry("DllGetClassObject"));
  if (entry == nullptr) return CO_E_ERRORINDLL;
  return entry(clsid, riid, ppv);
}

HRESULT InprocModule::CreateInstance(REFCLSID clsid, LPUNKNOWN outer, REFIID riid,
                                     void** ppv) const {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  ComPtr<IClassFactory> factory;
  const HRESULT hr = GetClassObject(clsid, IID_IClassFactory, factory.ReceiveVoid());
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(outer, riid, ppv);
}

HRESULT InprocModule::CanUnloadNow() const {
  const auto entry = EntryAs<LPFNCANUNLOADNOW>(Entry("DllCanUnloadNow"));
  return entry != nullptr ? entry() : CO_E_ERRORINDLL;
}

HRESULT InprocModule::RegisterServer() const {
  const auto entry = EntryAs<LPFNREGISTERSERVER>(Entry("DllRegisterServer"));
  return entry != nullptr ? entry() : CO_E_ERRORINDLL;
}

HRESULT InprocModule::UnregisterServer() const {
  const auto entry = EntryAs<LPFNREGISTERSERVER>(Entry("DllUnregisterServer"));
  return entry != nullptr ? entry() : CO_E_ERRORINDLL;
}

HRESULT CreateInstanceByClsid(const platform::SettingsStore& store, REFCLSID clsid, LPUNKNOWN outer,
                              REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  const auto server = FindInprocServer(store, clsid);
  if (!server) return REGDB_E_CLASSNOTREG;
  const auto module = InprocModule::Load(server->module);
  if (!module) return CO_E_DLLNOTFOUND;
  return module->CreateInstance(clsid, outer, riid, ppv);
}

}  // namespace tessaly::com

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  const tessaly::platform::SettingsStore store(tessaly::platform::SettingsStore::DefaultRoot());
  return tessaly::com::CreateInstanceByClsid(store, clsid, outer, riid, ppv);
}
