// SPDX-License-Identifier: MIT
#include "corpus/recording_plan.h"

#include <cstdio>
#include <sstream>

namespace tessaly::corpus {
namespace {

bool InBreak(PartKind kind) {
  return kind == PartKind::kSpot || kind == PartKind::kBumper;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

double RecordingPlan::Seconds() const {
  double total = 0.0;
  for (const Part& part : parts) {
    total += part.seconds;
  }
  return total;
}

std::vector<Break> RecordingPlan::Breaks() const {
  std::vector<Break> breaks;
  double time = 0.0;
  bool open = false;
  Break current;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    if (InBreak(part.kind)) {
      if (!open) {
        open = true;
        current = Break{};
        const bool gapBefore = i > 0 && parts[i - 1].kind == PartKind::kGap;
        current.start = gapBefore ? time - parts[i - 1].seconds / 2.0 : time;
      }
      if (part.kind == PartKind::kSpot) {
        ++current.spots;
      }
    } else if (open && part.kind != PartKind::kGap) {
      // A programme part closes the break at the middle of the gap before it.
      const bool gapBefore = parts[i - 1].kind == PartKind::kGap;
      current.end = gapBefore ? time - parts[i - 1].seconds / 2.0 : time;
      breaks.push_back(current);
      open = false;
    }
    time += part.seconds;
  }
  if (open) {
    current.end = time;
    breaks.push_back(current);
  }
  return breaks;
}

std::string TruthJson(const RecordingPlan& plan) {
  std::ostringstream out;
  out << "{\"name\": \"" << plan.name << "\", \"description\": \"" << plan.description
      << "\", \"sampleRate\": " << plan.sampleRate << ", \"channels\": " << (plan.surround ? 6 : 2)
      << ", \"gainDb\": " << Number(plan.gainDb)
      << ", \"durationSeconds\": " << Number(plan.Seconds()) << ", \"breaks\": [";
  const std::vector<Break> breaks = plan.Breaks();
  for (std::size_t i = 0; i < breaks.size(); ++i) {
    out << (i ? ", " : "") << "{\"start\": " << Number(breaks[i].start)
        << ", \"end\": " << Number(breaks[i].end) << ", \"spots\": " << breaks[i].spots << "}";
  }
  out << "]}";
  return out.str();
}

}  // namespace tessaly::corpus
