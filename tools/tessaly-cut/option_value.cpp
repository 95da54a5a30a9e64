// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/option_value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "tessaly/start_offset.h"
#include "tools/tessaly-cut/analyzer_parameters.h"
#include "tools/verification/cue_table.h"

namespace tessaly::cut {
namespace {

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  if (text.empty()) {
    return false;
  }
  // from_chars accepts no leading '+'; people do write it.
  if (text.front() == '+' && text.size() > 1 && text[1] != '-') {
    text.remove_prefix(1);
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The shortest text that reads back as `seconds`: "214748364.7".
std::string SecondsText(double seconds) {
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), seconds);
  return std::string(text.data(), result.ptr);
}

std::string CueNames() {
  std::string names;
  for (const verification::CueRow& row : verification::kCues) {
    names.append(names.empty() ? "" : ", ").append(row.name);
  }
  return names;
}

// Each comma-separated item of `text`, in order; stops at the first refused.
template <typename Take>
bool ForEachListed(std::string_view text, Take take) {
  while (true) {
    const std::size_t comma = text.find(',');
    if (!take(text.substr(0, comma))) {
      return false;
    }
    if (comma == std::string_view::npos) {
      return true;
    }
    text.remove_prefix(comma + 1);
  }
}

// Settings the filter keeps itself: a value that would make it analyse
// nothing is refused rather than passed off as "no break found".
std::string RefusedSetting(const AnalyzerSetting& setting) {
  if (setting.id == kAnalysisEnabledParameter && setting.value != 1) {
    return "parameter 9 would switch the analysis off, so nothing would be analysed";
  }
  if (setting.id == kModeParameter && setting.value != 10 && setting.value != 11) {
    return "the mode (parameter 10) must be 10 or 11; the filter analyses nothing in any other";
  }
  return {};
}

// Reads one value into `options`; each kind of value in a step of its own.
class ValueReader {
 public:
  ValueReader(const OptionRow& row, std::string_view spelled, std::string_view value,
              CutOptions& options)
      : row_(row), spelled_(spelled), value_(value), options_(options) {}

  Outcome operator()(const Switch&) const { return Succeeded(); }
  Outcome operator()(const VerbosityLevel&) const { return Succeeded(); }

  Outcome operator()(const NumberChoice& kind) const {
    for (const int choice : kind.choices) {
      if (value_ == std::to_string(choice)) {
        options_.*kind.field = choice;
        return Succeeded();
      }
    }
    return BadValue();
  }

  Outcome operator()(const WholeNumber& kind) const {
    long long number = 0;
    if (!ParseNumber(value_, number) || number < kind.low || number > kind.high) {
      return BadValue();
    }
    std::visit([&](auto field) { options_.*field = static_cast<int>(number); }, kind.field);
    return Succeeded();
  }

  Outcome operator()(const StartOffsetSeconds& kind) const {
    double seconds = 0.0;
    if (!ParseNumber(value_, seconds) || !std::isfinite(seconds)) {
      return BadValue();
    }
    if (!StartOffsetFits(seconds)) {
      return Outcome::Failure(
          std::string(spelled_) + " must be from " + SecondsText(kSmallestStartOffsetSeconds) +
          " to " + SecondsText(kLargestStartOffsetSeconds) + " seconds, not " + Quoted());
    }
    options_.*kind.field = seconds;
    return Succeeded();
  }

  Outcome operator()(const PathName& kind) const {
    if (value_.empty()) {
      return Outcome::Failure(std::string(spelled_) + " " + ExpectedValue(row_));
    }
    if (kind.dashIsStandardOutput && value_ == "-") {
      (options_.*kind.field).reset();
    } else {
      options_.*kind.field = std::string(value_);
    }
    return Succeeded();
  }

  Outcome operator()(const RemuxedRecording& kind) const {
    if (value_.empty()) {
      return Outcome::Failure(std::string(spelled_) + " " + ExpectedValue(row_));
    }
    options_.*kind.wanted = true;
    options_.*kind.file = std::string(value_);
    return Succeeded();
  }

  Outcome operator()(const AnalyzerSettingList& kind) const {
    const std::size_t equals = value_.find('=');
    AnalyzerSetting setting{};
    if (equals == std::string_view::npos) {
      return BadValue();
    }
    const std::optional<std::int32_t> id = AnalyzerParameterId(value_.substr(0, equals));
    if (!id || !ParseNumber(value_.substr(equals + 1), setting.value)) {
      return BadValue();
    }
    setting.id = *id;
    if (std::string refusal = RefusedSetting(setting); !refusal.empty()) {
      return Outcome::Failure(std::string(spelled_) + " " + std::string(value_) + ": " + refusal);
    }
    (options_.*kind.field).push_back(setting);
    return Succeeded();
  }

  Outcome operator()(const FormatList& kind) const {
    std::vector<OutputFormat>& formats = options_.*kind.field;
    formats.clear();
    std::string_view unknown;
    const bool known = ForEachListed(value_, [&](std::string_view name) {
      const std::optional<OutputFormat> format = FormatNamed(name);
      if (!format) {
        unknown = name;
        return false;
      }
      if (std::find(formats.begin(), formats.end(), *format) == formats.end()) {
        formats.push_back(*format);
      }
      return true;
    });
    if (!known) {
      return Outcome::Failure("unknown format '" + std::string(unknown) + "' for " +
                              std::string(row_.name) + " (" + FormatNamesInWords() + ")");
    }
    return Succeeded();
  }

  Outcome operator()(const CueList& kind) const {
    const auto& cues = verification::kCues;
    const bool known = ForEachListed(value_, [&](std::string_view cue) {
      if (std::none_of(cues.begin(), cues.end(),
                       [&](const verification::CueRow& row) { return row.name == cue; })) {
        return false;
      }
      (options_.*kind.field).emplace_back(cue);
      return true;
    });
    if (!known) {
      return BadValue();
    }
    options_.*kind.switchedOn = true;
    return Succeeded();
  }

 private:
  std::string Quoted() const { return std::string(1, '\'').append(value_).append(1, '\''); }

  Outcome BadValue() const {
    return Outcome::Failure(std::string(spelled_) + " " + ExpectedValue(row_) + ", not " +
                            Quoted());
  }

  const OptionRow& row_;
  std::string_view spelled_;
  std::string_view value_;
  CutOptions& options_;
};

}  // namespace

std::string ExpectedValue(const OptionRow& row) {
  if (!row.expects.empty()) {
    return std::string(row.expects);
  }
  if (const auto* number = std::get_if<WholeNumber>(&row.value)) {
    return "must be a whole number from " + std::to_string(number->low) + " to " +
           std::to_string(number->high);
  }
  if (std::holds_alternative<CueList>(row.value)) {
    return "takes cues from " + CueNames();
  }
  return "needs a value";
}

Outcome ApplyOptionValue(const OptionRow& row, std::string_view spelled, std::string_view value,
                         CutOptions& options) {
  return std::visit(ValueReader(row, spelled, value, options), row.value);
}

}  // namespace tessaly::cut
