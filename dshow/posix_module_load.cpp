// SPDX-License-Identifier: MIT
// On POSIX no loader calls DllMain; these load and unload hooks of the
// module do, with an address inside the module as its instance handle.
#include "dshow/dll_entry.h"

namespace {

const char kModuleAnchor = 0;

__attribute__((constructor)) void AttachModule() {
  DllMain(&kModuleAnchor, DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void DetachModule() {
  DllMain(&kModuleAnchor, DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
