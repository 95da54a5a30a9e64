// SPDX-License-Identifier: MIT
#include "tools/timeline-picture/timeline_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace tessaly::picture {
namespace {

// The level panel shows this range; quieter is drawn at the bottom.
constexpr double kLevelTopDb = 0.0;
constexpr double kLevelBottomDb = -60.0;
constexpr int kBreakColumns = 4;
constexpr double kBreakListTop = 340.0;
constexpr double kBreakRowHeight = 20.0;

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Control characters are not allowed in XML 1.0 text.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
          out += '?';
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::vector<Span> SortedJoined(std::vector<Span> spans) {
  std::stable_sort(spans.begin(), spans.end(),
                   [](const Span& a, const Span& b) { return a.start < b.start; });
  std::vector<Span> joined;
  for (const Span& span : spans) {
    if (!joined.empty() && span.start <= joined.back().end) {
      joined.back().end = std::max(joined.back().end, span.end);
    } else {
      joined.push_back(span);
    }
  }
  return joined;
}

// A step of whole minutes giving at most about 20 labelled ticks.
int MinuteStep(double seconds) {
  constexpr std::array<int, 10> kSteps = {1, 2, 5, 10, 15, 20, 30, 60, 120, 240};
  for (const int step : kSteps) {
    if (seconds / 60.0 / step <= 20.0) {
      return step;
    }
  }
  return kSteps.back();
}

double LevelY(const TimelineLayout& layout, double db) {
  const double clamped = std::clamp(db, kLevelBottomDb, kLevelTopDb);
  return layout.levelTop + (kLevelTopDb - clamped) / (kLevelTopDb - kLevelBottomDb) *
                               (layout.levelBottom - layout.levelTop);
}

void WriteBands(std::ostream& out, const TimelineLayout& layout, const std::vector<Span>& spans,
                const char* colour) {
  for (const Span& span : spans) {
    const double left = layout.XAt(std::max(span.start, 0.0));
    const double right = layout.XAt(std::max(span.end, 0.0));
    if (right <= left) {
      continue;
    }
    out << "<rect x=\"" << Number(left) << "\" y=\"" << Number(layout.bandTop) << "\" width=\""
        << Number(right - left) << "\" height=\"" << Number(layout.bandBottom - layout.bandTop)
        << "\" fill=\"" << colour << "\"/>\n";
  }
}

// Per pixel column: the range of the 100 ms RMS levels (silences show as
// dips) and the mean short-term loudness.
void WriteLevels(std::ostream& out, const TimelineLayout& layout,
                 const levels::LevelProfile& profile) {
  if (profile.blocks.empty() || profile.blockSeconds <= 0.0) {
    return;
  }
  const int columns = static_cast<int>(layout.plotRight - layout.plotLeft);
  const double secondsPerColumn = layout.timeScaleSeconds / columns;
  std::ostringstream range;
  std::ostringstream loudness;
  const std::size_t count = profile.blocks.size();
  bool firstPoint = true;
  for (int column = 0; column < columns; ++column) {
    // Columns before the audio starts (late audio in a transport stream)
    // have no levels.
    const double from = column * secondsPerColumn - profile.startSeconds;
    const double to = (column + 1) * secondsPerColumn - profile.startSeconds;
    if (to <= 0.0) {
      continue;
    }
    const auto first = static_cast<std::size_t>(std::max(0.0, from) / profile.blockSeconds);
    auto last = static_cast<std::size_t>(to / profile.blockSeconds);
    last = std::max(last, first + 1);
    if (first >= count) {
      break;
    }
    last = std::min(last, count);
    double low = 1e9;
    double high = -1e9;
    double loudnessSum = 0.0;
    for (std::size_t i = first; i < last; ++i) {
      low = std::min(low, static_cast<double>(profile.blocks[i].rmsDbfs));
      high = std::max(high, static_cast<double>(profile.blocks[i].rmsDbfs));
      loudnessSum += profile.blocks[i].shortTermLufs;
    }
    const double x = layout.plotLeft + column + 0.5;
    range << "M" << Number(x) << ' ' << Number(LevelY(layout, high)) << "V"
          << Number(LevelY(layout, low) + 0.5);
    loudness << (firstPoint ? "" : " ") << Number(x) << ','
             << Number(LevelY(layout, loudnessSum / static_cast<double>(last - first)));
    firstPoint = false;
  }
  out << "<path d=\"" << range.str()
      << "\" stroke=\"#9bb7d4\" stroke-width=\"1\" fill=\"none\"/>\n";
  out << "<polyline points=\"" << loudness.str()
      << "\" stroke=\"#1f3b73\" stroke-width=\"1.5\" fill=\"none\"/>\n";
}

}  // namespace

double TimelineLayout::XAt(double seconds) const {
  return plotLeft + std::clamp(seconds / timeScaleSeconds, 0.0, 1.0) * (plotRight - plotLeft);
}

TimelineLayout LayoutFor(const TimelineData& data) {
  TimelineLayout layout;
  double end = data.durationSeconds;
  for (const auto* list : {&data.programme, &data.commercial}) {
    for (const Span& span : *list) {
      end = std::max(end, span.end);
    }
  }
  layout.timeScaleSeconds = std::max(end, 1.0);
  const auto breaks = static_cast<int>(SortedJoined(data.commercial).size());
  const int rows = std::max(1, (breaks + kBreakColumns - 1) / kBreakColumns);
  layout.height = static_cast<int>(kBreakListTop + rows * kBreakRowHeight + 12.0);
  return layout;
}

std::string ClockTime(double seconds) {
  const double tenths = std::round(std::max(seconds, 0.0) * 10.0);
  const auto whole = static_cast<long long>(tenths / 10.0);
  const auto tenth = static_cast<int>(tenths - static_cast<double>(whole) * 10.0);
  char text[48];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%d", whole / 3600, whole / 60 % 60,
                  whole % 60, tenth);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld.%d", whole / 60, whole % 60, tenth);
  }
  return text;
}

std::string RenderTimelineSvg(const TimelineData& data) {
  const TimelineLayout layout = LayoutFor(data);
  const std::vector<Span> breaks = SortedJoined(data.commercial);
  double commercialSeconds = 0.0;
  for (const Span& span : breaks) {
    commercialSeconds += span.end - span.start;
  }

  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << layout.width
      << "\" height=\"" << layout.height << "\" viewBox=\"0 0 " << layout.width << ' '
      << layout.height << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"13\">\n";
  out << "<title>" << Escaped(data.title) << ": commercial breaks</title>\n";
  out << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out << "<text x=\"" << Number(layout.plotLeft) << "\" y=\"24\" font-size=\"16\" "
      << "font-weight=\"bold\">" << Escaped(data.title) << "</text>\n";
  out << "<text x=\"" << Number(layout.plotLeft) << "\" y=\"44\" fill=\"#444444\">"
      << ClockTime(data.durationSeconds) << " analysed, " << breaks.size()
      << (breaks.size() == 1 ? " break, " : " breaks, ") << ClockTime(commercialSeconds)
      << " of commercials</text>\n";

  // Level panel: grid, labels, the curves.
  for (double db = kLevelTopDb; db >= kLevelBottomDb; db -= 20.0) {
    const double y = LevelY(layout, db);
    out << "<line x1=\"" << Number(layout.plotLeft) << "\" y1=\"" << Number(y) << "\" x2=\""
        << Number(layout.plotRight) << "\" y2=\"" << Number(y)
        << "\" stroke=\"#e4e4e4\" stroke-width=\"1\"/>\n"
        << "<text x=\"" << Number(layout.plotLeft - 6) << "\" y=\"" << Number(y + 4)
        << "\" text-anchor=\"end\" fill=\"#666666\" font-size=\"11\">" << static_cast<int>(db)
        << "</text>\n";
  }
  WriteLevels(out, layout, data.levels);
  out << "<text x=\"" << Number(layout.plotRight - 200) << "\" y=\"44\" text-anchor=\"end\" "
      << "font-size=\"11\" fill=\"#1f3b73\">\u2014 short-term loudness (LUFS)</text>\n"
      << "<text x=\"" << Number(layout.plotRight) << "\" y=\"44\" text-anchor=\"end\" "
      << "font-size=\"11\" fill=\"#7f9cbf\">| level range per 100 ms (dBFS)</text>\n";

  // The timeline: unclassified background, then the two kinds of segment.
  out << "<rect x=\"" << Number(layout.plotLeft) << "\" y=\"" << Number(layout.bandTop)
      << "\" width=\"" << Number(layout.plotRight - layout.plotLeft) << "\" height=\""
      << Number(layout.bandBottom - layout.bandTop) << "\" fill=\"" << kUnclassifiedColour
      << "\"/>\n";
  WriteBands(out, layout, data.programme, kProgrammeColour);
  WriteBands(out, layout, data.commercial, kCommercialColour);
  out << "<text x=\"" << Number(layout.plotLeft - 6) << "\" y=\""
      << Number((layout.bandTop + layout.bandBottom) / 2 + 4)
      << "\" text-anchor=\"end\" font-size=\"11\" fill=\"#666666\">result</text>\n";

  // Time axis in minutes.
  const int step = MinuteStep(layout.timeScaleSeconds);
  for (int minute = 0; minute * 60.0 <= layout.timeScaleSeconds + 1e-9; minute += step) {
    const double x = layout.XAt(minute * 60.0);
    out << "<line x1=\"" << Number(x) << "\" y1=\"" << Number(layout.bandBottom) << "\" x2=\""
        << Number(x) << "\" y2=\"" << Number(layout.bandBottom + 6)
        << "\" stroke=\"#333333\" stroke-width=\"1\"/>\n"
        << "<text x=\"" << Number(x) << "\" y=\"" << Number(layout.bandBottom + 20)
        << "\" text-anchor=\"middle\" font-size=\"11\">" << minute << "</text>\n";
  }
  out << "<text x=\"" << Number(layout.plotLeft - 6) << "\" y=\"" << Number(layout.bandBottom + 20)
      << "\" text-anchor=\"end\" font-size=\"11\" "
      << "fill=\"#666666\">min</text>\n";

  // Each break numbered above the band and listed with its times below.
  for (std::size_t i = 0; i < breaks.size(); ++i) {
    const double middle = (layout.XAt(breaks[i].start) + layout.XAt(breaks[i].end)) / 2;
    out << "<text x=\"" << Number(middle) << "\" y=\"" << Number(layout.bandTop - 5)
        << "\" text-anchor=\"middle\" font-size=\"11\" font-weight=\"bold\" fill=\""
        << kCommercialColour << "\">" << i + 1 << "</text>\n";
    const double columnWidth = (layout.plotRight - layout.plotLeft) / kBreakColumns;
    const double x = layout.plotLeft + static_cast<double>(i % kBreakColumns) * columnWidth;
    const double y = kBreakListTop + static_cast<double>(i / kBreakColumns) * kBreakRowHeight;
    out << "<text x=\"" << Number(x) << "\" y=\"" << Number(y) << "\"><tspan font-weight=\"bold\" "
        << "fill=\"" << kCommercialColour << "\">" << i + 1 << "</tspan> "
        << ClockTime(breaks[i].start) << " \u2013 " << ClockTime(breaks[i].end) << "  ("
        << ClockTime(breaks[i].end - breaks[i].start) << ")</text>\n";
  }
  if (breaks.empty()) {
    out << "<text x=\"" << Number(layout.plotLeft) << "\" y=\"" << Number(kBreakListTop)
        << "\">no commercial break found</text>\n";
  }
  const std::array<std::pair<const char*, const char*>, 3> legend = {
      {{kProgrammeColour, "programme"},
       {kCommercialColour, "commercial break"},
       {kUnclassifiedColour, "not classified"}}};
  for (std::size_t i = 0; i < legend.size(); ++i) {
    const double x = layout.plotLeft + 150.0 * static_cast<double>(i);
    out << "<rect x=\"" << Number(x) << "\" y=\"" << Number(kBreakListTop - 34)
        << "\" width=\"12\" height=\"12\" fill=\"" << legend[i].first << "\"/>\n"
        << "<text x=\"" << Number(x + 17) << "\" y=\"" << Number(kBreakListTop - 24)
        << "\" font-size=\"12\" fill=\"#444444\">" << legend[i].second << "</text>\n";
  }
  out << "</svg>\n";
  return out.str();
}

}  // namespace tessaly::picture
