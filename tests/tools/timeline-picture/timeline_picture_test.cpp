// SPDX-License-Identifier: MIT
// The picture is checked as a viewer sees it: rendered by a real SVG
// renderer (rsvg-convert) and read back pixel by pixel, and validated as XML.
#include "tools/timeline-picture/timeline_picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

#include "tests/support/temporary_directory.h"
#include "tests/tools/media_files.h"
#include "tests/tools/rendered_picture.h"

namespace tessaly::picture {
namespace {

using test::FromHex;
using test::Installed;
using test::RenderedPicture;
using test::TemporaryDirectory;

// Ten blocks go in per second, so three hours give 108,000. The level falls in 0.2 dB steps from
// -20 to -29.8 dB and starts again every 50 blocks (5 s), with the second value 3 dB above it. The
// cast drops a part block at the end.
levels::LevelProfile Levels(double seconds) {
  levels::LevelProfile profile;
  for (int i = 0; i < static_cast<int>(seconds * 10); ++i) {
    const float level = -20.0f - static_cast<float>(i % 50) * 0.2f;
    profile.blocks.push_back({level, level + 3.0f});
  }
  return profile;
}

// The title holds characters that XML must escape. One break of 119.2 s lies between two programme
// spans, and the last 0.8 s belong to neither.
TimelineData Demo() {
  TimelineData data;
  data.title = "demo <&> \"rec\".ts";
  data.durationSeconds = 489.8;
  data.programme = {{0.0, 190.3}, {309.5, 489.0}};
  data.commercial = {{190.3, 309.5}};
  data.levels = Levels(489.8);
  return data;
}

TimelineData ThreeHours() {
  TimelineData data;
  data.title = "film.ts";
  data.durationSeconds = 3 * 3600.0;
  double at = 0.0;
  // The starts must ascend, since `at` carries the end of one break into the next programme span:
  // 0 to 900, then 1260 to 2700, and after the loop 10260 to 10800.
  for (const double breakStart : {900.0, 2700.0, 4500.0, 6300.0, 8100.0, 9900.0}) {
    data.programme.push_back({at, breakStart});
    data.commercial.push_back({breakStart, breakStart + 360.0});
    at = breakStart + 360.0;
  }
  data.programme.push_back({at, data.durationSeconds});
  data.levels = Levels(data.durationSeconds);
  return data;
}

// Needs at least one commercial span, as commercial[0] is read below. A skip or a failed ASSERT
// returns from this helper only, so the caller's later checks still run.
void ExpectBandsAsSegments(const TimelineData& data) {
  if (!Installed("/usr/bin/rsvg-convert") || test::FfmpegProgram().empty()) {
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) or ffmpeg is not installed";
  }
  const TemporaryDirectory directory;
  const TimelineLayout layout = LayoutFor(data);
  // Rendered at the layout's own size, so that layout coordinates are pixel positions in the
  // picture.
  const RenderedPicture picture(RenderTimelineSvg(data), directory.Path(), layout.width,
                                layout.height);
  ASSERT_TRUE(picture.Ok());
  const double bandMiddle = (layout.bandTop + layout.bandBottom) / 2;
  for (const Span& span : data.commercial) {
    const double middle = (span.start + span.end) / 2;
    // The middle of a span is farthest from its edges, where blended pixels would fail this exact
    // comparison.
    EXPECT_EQ(picture.At(layout.XAt(middle), bandMiddle), FromHex(kCommercialColour))
        << "break at " << middle << " s";
  }
  for (const Span& span : data.programme) {
    const double middle = (span.start + span.end) / 2;
    EXPECT_EQ(picture.At(layout.XAt(middle), bandMiddle), FromHex(kProgrammeColour))
        << "programme at " << middle << " s";
  }
  // Just above and below the band there is no segment colour (the break's
  // number sits above its middle, so look a quarter of the way in).
  const Span& first = data.commercial[0];
  const double quarter = first.start + (first.end - first.start) / 4;
  EXPECT_NE(picture.At(layout.XAt(quarter), layout.bandTop - 2), FromHex(kCommercialColour));
  EXPECT_NE(picture.At(layout.XAt(quarter), layout.bandBottom + 3), FromHex(kCommercialColour));
}

TEST(TimelinePictureTest, RenderedBandsShowTheCommercialAndTheProgramme) {
  ExpectBandsAsSegments(Demo());
}

TEST(TimelinePictureTest, ThreeHoursWithSixBreaksStayReadable) {
  ExpectBandsAsSegments(ThreeHours());
  const std::string svg = RenderTimelineSvg(ThreeHours());
  // A tick every 10 minutes, labelled up to 180, and every break listed.
  EXPECT_NE(svg.find(">170</text>"), std::string::npos);
  EXPECT_NE(svg.find(">180</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">175</text>"), std::string::npos) << "no 5-minute ticks at this length";
  // The first break runs from 900 to 1260 s and the last from 9900 to 10260 s, so both forms are
  // seen, without and with hours.
  for (const char* time : {"15:00.0 \u2013 21:00.0", "2:45:00.0 \u2013 2:51:00.0"}) {
    EXPECT_NE(svg.find(time), std::string::npos) << time;
  }
}

TEST(TimelinePictureTest, IsWellFormedSelfContainedXml) {
  if (!Installed("/usr/bin/xmllint")) {
    GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  }
  const TemporaryDirectory directory;
  TimelineData noBreak = Demo();
  noBreak.commercial.clear();
  noBreak.levels = {};
  // XML 1.0 forbids the character 0x01 even as a reference, so escaping it is not enough: it must
  // not reach the output. The bytes c3 a9 are one UTF-8 letter.
  noBreak.title = std::string("control\x01 and \xc3\xa9 & <tags>");
  for (const TimelineData& data : {Demo(), ThreeHours(), noBreak}) {
    const auto path = directory.Path() / "picture.svg";
    const std::string svg = RenderTimelineSvg(data);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // xmllint opens it.
    std::ofstream(path, std::ios::binary) << svg;
    const test::ProgramRun lint =
        test::RunProgram({"/usr/bin/xmllint", "--noout", "--nonet", path.string()});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
    EXPECT_EQ(svg.find("href"), std::string::npos) << "nothing outside the file";
    EXPECT_NE(svg.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  }
  EXPECT_NE(RenderTimelineSvg(noBreak).find("no commercial break found"), std::string::npos);
}

TEST(TimelinePictureTest, ClockTimes) {
  EXPECT_EQ(ClockTime(0.0), "0:00.0");
  EXPECT_EQ(ClockTime(190.34), "3:10.3");
  // The time is rounded to tenths before it is split into minutes; the other way round this would
  // read 0:60.0.
  EXPECT_EQ(ClockTime(59.96), "1:00.0");
  // 61.25 is exact in binary, so this pins a half to rounding up; rounding halves to even would
  // give .2.
  EXPECT_EQ(ClockTime(3 * 3600 + 61.25), "3:01:01.3");
  EXPECT_EQ(ClockTime(-2.0), "0:00.0");
}

}  // namespace
}  // namespace tessaly::picture
