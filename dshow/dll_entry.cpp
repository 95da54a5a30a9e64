// SPDX-License-Identifier: MIT
#include "dshow/dll_entry.h"

#include <new>

#include "com/ComPtr.h"

extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE instance, ULONG reason, LPVOID /*reserved*/) {
  const bool loading = reason == DLL_PROCESS_ATTACH;
  if (loading) g_hInst = instance;
  if (loading || reason == DLL_PROCESS_DETACH) {
    for (int i = 0; i < g_cTemplates; ++i) {
      const CFactoryTemplate& entry = g_Templates[i];
      if (entry.m_lpfnInit != nullptr) entry.m_lpfnInit(loading ? TRUE : FALSE, entry.m_ClsID);
    }
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
  for (int i = 0; i < g_cTemplates; ++i) {
    if (!g_Templates[i].IsClassID(clsid)) continue;
    auto* factory = new (std::nothrow) CClassFactory(&g_Templates[i]);
    if (factory == nullptr) return E_OUTOFMEMORY;
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
  return CUnknown::ObjectsActive() == 0 && CClassFactory::ServerLocks() == 0 ? S_OK : S_FALSE;
}
