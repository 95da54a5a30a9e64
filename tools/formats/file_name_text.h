// SPDX-License-Identifier: MIT
// File names are bytes; JSON, CSV and chapter files are UTF-8 text. These
// turn a name into text those formats can carry.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::cut {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// `bytes` with every byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD, the replacement character; valid text is unchanged.
std::string ValidUtf8(std::string_view bytes);

// Every byte as two lower-case hexadecimal digits ("caf\xe9" -> "636166e9").
std::string HexBytes(std::string_view bytes);

}  // namespace tessaly::cut
