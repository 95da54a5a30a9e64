// SPDX-License-Identifier: MIT
// Turns a tool's --help text into its man page, so that the page is made from
// the help at build time and the two cannot drift apart.
//
// The help text is laid out as a man page already:
//
//   NAME                              section titles: capitals at column 0
//       tool - what it does
//   OPTIONS
//       -q, --quiet                   a term at column 4...
//           Print nothing.            ...its description indented further
//       0   done                      a term, two spaces, its description
//   EXAMPLES
//       tool file                     SYNOPSIS and EXAMPLES stay line by line
//
// Other lines at column 4 are paragraphs, filled by the man reader; a
// description whose lines are not all in one column keeps its lines as
// they are.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::packaging {

struct ManPageTitle {
  std::string name;    // "tessaly-cut"
  int section = 1;     // 1: user commands
  std::string source;  // "tessaly 0.1.0"
  std::string manual;  // "User Commands"
};

std::string ManPageFromHelp(std::string_view help, const ManPageTitle& title);

// Text as roff reads it literally: backslashes, hyphens and a leading
// control character escaped.
std::string RoffText(std::string_view text);

}  // namespace tessaly::packaging
