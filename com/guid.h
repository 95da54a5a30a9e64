// SPDX-License-Identifier: MIT
// GUID, IID and CLSID with comparison (declared by the platform headers on
// Windows) and the registry string form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "com/types.h"
#include "tessaly/com_base.h"

#ifdef _WIN32
#include <cguid.h>
#else

// Defines a named GUID constant in the manner of the Windows macro.
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr CLSID CLSID_NULL = GUID_NULL;

#endif  // _WIN32

namespace tessaly::com {

// Upper-case registry form with braces, 38 characters.
std::string GuidToString(REFGUID guid);
// Accepts the registry form, with or without braces, in either case.
std::optional<GUID> GuidFromString(std::string_view text);

}  // namespace tessaly::com
