// SPDX-License-Identifier: MIT
#include "tools/formats/timeline_svg_writer.h"

#include <filesystem>

namespace tessaly::cut {
namespace {

std::vector<picture::Span> Spans(const std::vector<Segment>& segments) {
  std::vector<picture::Span> spans;
  for (const Segment& segment : segments) {
    spans.push_back({segment.start, segment.end});
  }
  return spans;
}

}  // namespace

picture::TimelineData TimelineDataOf(const AnalysisReport& report) {
  picture::TimelineData data;
  data.title = std::filesystem::path(report.input).filename().string();
  data.durationSeconds = report.durationSeconds;
  data.programme = Spans(report.programme);
  data.commercial = Spans(report.commercial);
  data.levels = report.levels;
  return data;
}

void WriteTimelineSvg(std::ostream& out, const AnalysisReport& report) {
  out << picture::RenderTimelineSvg(TimelineDataOf(report));
}

}  // namespace tessaly::cut
