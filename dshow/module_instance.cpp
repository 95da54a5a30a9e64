// SPDX-License-Identifier: MIT
#include "dshow/dll_entry.h"

// Set once, at module load, before any object of the module exists.
HINSTANCE g_hInst = nullptr;
