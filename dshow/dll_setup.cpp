// SPDX-License-Identifier: MIT
#include <dlfcn.h>

#include <filesystem>
#include <optional>

#include "com/server_registry.h"
#include "com/text.h"
#include "dshow/dll_entry.h"
#include "dshow/filter_registry.h"
#include "platform/settings_store.h"

namespace {

// Full path of the module that holds `address`.
std::optional<std::filesystem::path> ModulePath(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
    return std::nullopt;
  }
  std::error_code error;
  auto path = std::filesystem::absolute(info.dli_fname, error);
  if (error) return std::nullopt;
  return path.lexically_normal();
}

}  // namespace

STDAPI AMovieDllRegisterServer2(BOOL bRegister) {
  tessaly::platform::SettingsStore store(tessaly::platform::SettingsStore::DefaultRoot());
  const auto module = ModulePath(g_hInst);
  if (bRegister != FALSE && !module) return E_FAIL;

  bool done = true;
  for (int i = 0; i < g_cTemplates; ++i) {
    const CFactoryTemplate& entry = g_Templates[i];
    if (bRegister != FALSE) {
      const std::string name =
          tessaly::com::Utf8FromWide(entry.m_Name != nullptr ? entry.m_Name : L"");
      done =
          done && tessaly::com::RegisterInprocServer(store, *entry.m_ClsID, name, *module, "Both");
      if (entry.m_pAMovieSetup_Filter != nullptr) {
        done = done && tessaly::dshow::RegisterFilter(store, CLSID_LegacyAmFilterCategory,
                                                      *entry.m_pAMovieSetup_Filter);
      }
    } else {
      // Remove everything that can be removed, even after a failure.
      done =
          tessaly::dshow::UnregisterFilter(store, CLSID_LegacyAmFilterCategory, *entry.m_ClsID) &&
          done;
      done = tessaly::com::UnregisterInprocServer(store, *entry.m_ClsID) && done;
    }
  }
  return done ? S_OK : SELFREG_E_CLASS;
}
