// SPDX-License-Identifier: MIT
// Reads the text of a settings store's "values" file (settings_store.h) as
// it arrives, in pieces of any size, with memory that does not grow with the
// file: a line is kept only up to the longest one a value can fill, and a
// longer line is skipped as one that does not parse.
//
// Lines end at a line feed, a carriage return at the end of a line is
// dropped, and a last line without a line feed counts too. A line is
// Name=value with a name of 1 to kMaxValueNameLength characters and a value
// of dword:XXXXXXXX (hexadecimal) or a quoted string with \" and \\ escapes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings_value.h"

namespace tessaly::platform {

class ValuesFileReader {
 public:
  // Called for every line that parses, in order; returning false stops the
  // reading (Feed and Finish then do nothing more).
  using OnSetting = std::function<bool(NamedSetting&&)>;

  explicit ValuesFileReader(OnSetting onSetting);

  void Feed(std::string_view text);
  void Finish();
  bool Stopped() const { return stopped_; }

 private:
  void EndLine();

  OnSetting onSetting_;
  std::string line_;
  bool overlong_ = false;
  bool stopped_ = false;
};

// The value part of a line ("dword:0000000a", "\"text\""); empty when it does not parse.
std::optional<SettingValue> ParseSettingValue(std::string_view text);

}  // namespace tessaly::platform
