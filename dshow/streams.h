// SPDX-License-Identifier: MIT
// Everything a filter of this system needs from the media framework's base
// classes, in one header (the POSIX counterpart of the framework's own).
#pragma once

#include "com/CFactoryTemplate.h"
#include "com/CUnknown.h"
#include "com/guid.h"
#include "com/types.h"
#include "com/unknown.h"
#include "dshow/CBaseFilter.h"
#include "dshow/CBasePin.h"
#include "dshow/CCritSec.h"
#include "dshow/CMemAllocator.h"
#include "dshow/CTransInPlaceFilter.h"
#include "dshow/CTransformFilter.h"
#include "dshow/dll_entry.h"
#include "dshow/interfaces.h"
#include "dshow/media_types.h"
#include "dshow/setup.h"
