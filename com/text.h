// SPDX-License-Identifier: MIT
// Conversions between the wide strings of the COM interfaces and the UTF-8
// strings of the settings store.
#pragma once

#include <string>
#include <string_view>

#include "com/types.h"

namespace tessaly::com {

std::string Utf8FromWide(std::wstring_view wide);
// Bytes that are not valid UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);

}  // namespace tessaly::com
