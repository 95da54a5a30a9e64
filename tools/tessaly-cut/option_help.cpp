// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/option_help.h"

#include <string>
#include <string_view>

#include "tools/tessaly-cut/analyzer_parameters.h"
#include "tools/tessaly-cut/option_table.h"
#include "tools/verification/cue_table.h"

namespace tessaly::cut {
namespace {

constexpr std::string_view kHeadingIndent = "    ";
constexpr std::string_view kParagraphIndent = "        ";
constexpr std::string_view kListIndent = "          ";

void AppendIndented(std::string& text, std::string_view paragraph) {
  while (!paragraph.empty()) {
    const std::size_t end = paragraph.find('\n');
    text += kParagraphIndent;
    text += paragraph.substr(0, end);
    text += '\n';
    paragraph.remove_prefix(end == std::string_view::npos ? paragraph.size() : end + 1);
  }
}

}  // namespace

std::string OptionHeading(const OptionRow& row) {
  std::string heading;
  if (!row.shortName.empty()) {
    heading.append(row.shortName).append(", ");
  }
  heading.append(row.name);
  if (!row.valueName.empty()) {
    heading.append(" ").append(row.valueName);
  }
  return heading;
}

std::string OptionsHelp() {
  std::string text;
  for (const OptionRow& row : OptionRows()) {
    text.append(kHeadingIndent).append(OptionHeading(row)).append("\n");
    AppendIndented(text, row.help);
    // The cues a list may name, each with what it measures.
    if (std::holds_alternative<AnalyzerSettingList>(row.value)) {
      for (const AnalyzerParameterRow& parameter : kAnalyzerParameters) {
        text.append(kListIndent)
            .append(parameter.name)
            .append(" (")
            .append(std::to_string(parameter.id))
            .append("): ")
            .append(parameter.values)
            .append(";\n")
            .append(kListIndent)
            .append("    ")
            .append(parameter.meaning)
            .append("\n");
      }
    }
    if (std::holds_alternative<CueList>(row.value)) {
      for (const verification::CueRow& cue : verification::kCues) {
        text.append(kListIndent).append(cue.name).append(": ").append(cue.help).append("\n");
      }
    }
  }
  return text;
}

}  // namespace tessaly::cut
