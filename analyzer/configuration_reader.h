// SPDX-License-Identifier: MIT
// Reads the text of a configuration file ("Pentrio.cfg", see
// configuration_file.h) as it arrives, in pieces of any size, with memory
// that does not grow with the file or its lines: each field is converted
// character by character while it streams past, and only the few numbers a
// line's key uses are kept until the line ends.
//
// Lines end at a line feed (a carriage return just before it is dropped, as
// text mode does); a last line without one counts too. Within a line a NUL
// byte ends the line's text, as it would end a C string. Fields are
// separated by commas, a run of commas counting as one.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "analyzer/analyzer_settings.h"
#include "analyzer/integer_field.h"
#include "analyzer/real_field.h"
#include "records/profile_entry.h"

namespace tessaly {

class ConfigurationReader {
 public:
  // Profile lines are appended to `profiles`, settings lines applied to
  // `values` as soon as their line ends.
  ConfigurationReader(std::vector<ProfileEntry>& profiles, ConfigurationValues& values);

  void Feed(std::string_view text);
  // Ends the last line. True when the profile lines number exactly what the
  // last 1001 line declared, and at least one.
  bool Finish();

 private:
  void Take(char c);  // one character of a line's text, after the line-end rules
  void EndField();
  void EndLine();

  std::vector<ProfileEntry>& profiles_;
  ConfigurationValues& values_;
  std::int32_t declaredCount_ = 0;
  std::int32_t readCount_ = 0;

  // The line under way.
  bool carriageReturnPending_ = false;  // dropped if a line feed follows
  bool lineCut_ = false;                // a NUL byte was seen
  bool inField_ = false;
  std::size_t fields_ = 0;        // fields started on this line, counted up to a few
  std::size_t fieldsNeeded_ = 0;  // after the key: how many fields follow it
  std::int32_t key_ = 0;
  IntegerField integer_;
  RealField real_;
  std::int32_t integerValue_ = 0;  // the first field after the key
  double reals_[3] = {0.0, 0.0, 0.0};
};

}  // namespace tessaly
