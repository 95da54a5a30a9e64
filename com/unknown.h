// SPDX-License-Identifier: MIT
// IUnknown, IClassFactory and the entry points a host calls come from the
// public header tessaly/com_base.h (a host includes it on its own); here are
// the registration entry points and task memory.
#pragma once

#include "com/guid.h"
#include "com/types.h"
#include "tessaly/com_base.h"

// Registration entry points of an in-process server (the others are public).
using LPFNREGISTERSERVER = HRESULT(STDAPICALLTYPE*)();

#ifndef _WIN32
// Task memory, as COM hands out for out-parameters the caller frees (ole32
// provides it on Windows).
void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* memory);
#endif
