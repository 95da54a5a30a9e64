// SPDX-License-Identifier: MIT
// The frame-numbered .txt list and VDR marks: exact text for a known
// result, and times that read back to within half a frame.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/tools/result_parsers.h"
#include "tools/formats/fixed_decimal.h"
#include "tools/formats/frame_list_writer.h"
#include "tools/formats/vdr_marks_writer.h"

namespace tessaly::cut {
namespace {

AnalysisReport DemoLikeReport(FrameRate rate) {
  AnalysisReport report;
  report.input = "rec.ts";
  report.sampleRate = 48000;
  report.durationSeconds = 489.8;
  report.programme = {{0.0, 190.3, 190.3}, {309.5, 489.0, 179.5}};
  report.commercial = {{190.3, 309.5, 119.2}};
  report.frameRate = rate;
  return report;
}

std::string FrameListOf(const AnalysisReport& report) {
  std::ostringstream out;
  WriteFrameList(out, report);
  return out.str();
}

std::string MarksOf(const AnalysisReport& report) {
  std::ostringstream out;
  WriteVdrMarks(out, report);
  return out.str();
}

TEST(FixedDecimalTest, RoundsTheBinaryValueToTheGivenPlaces) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  for (const Case& c :
       {Case{509.20000000000005, 2, "509.20"}, Case{119.19999999999999, 2, "119.20"},
        Case{0.0, 2, "0.00"}, Case{-0.001, 2, "0.00"}, Case{-1.005, 1, "-1.0"},
        Case{2.675, 2, "2.67"}, Case{7.0, 3, "7.000"}, Case{10799.9996, 3, "10800.000"},
        Case{1e9 + 0.25, 1, "1000000000.2"}}) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
  }
}

TEST(FrameListWriterTest, HeaderAndOneLineOfFramesPerBreak) {
  EXPECT_EQ(FrameListOf(DemoLikeReport({25, 1, true})),
            "FILE PROCESSING COMPLETE 12245 FRAMES AT 2500\n"
            "-------------------\n"
            "4758\t7738\n");
  EXPECT_EQ(FrameListOf(DemoLikeReport({30000, 1001, true})),
            "FILE PROCESSING COMPLETE 14679 FRAMES AT 2997\n"
            "-------------------\n"
            "5703\t9276\n");
}

TEST(FrameListWriterTest, BreaksInTimeOrderJoinedAndReadBackWithinHalfAFrame) {
  struct Case {
    FrameRate rate;
    long long hundredths;
  };
  for (const Case& c : {Case{{25, 1, false}, 2500}, Case{{50, 1, true}, 5000},
                        Case{{24000, 1001, true}, 2398}, Case{{30000, 1001, true}, 2997}}) {
    AnalysisReport report = DemoLikeReport(c.rate);
    report.durationSeconds = 3600.0;
    report.commercial = {
        {2400.25, 2700.5, 300.25}, {-0.4, 12.0, 12.4}, {600.0, 800.0, 200.0}, {790.0, 830.0, 40.0}};
    const auto list = test::ParseFrameList(FrameListOf(report));
    ASSERT_TRUE(list) << FrameListOf(report);
    EXPECT_EQ(list->rateHundredths, c.hundredths);
    const double fps = c.rate.PerSecond();
    EXPECT_NEAR(static_cast<double>(list->frames), 3600.0 * fps, 0.5);
    const std::vector<std::pair<double, double>> expected = {
        {0.0, 12.0}, {600.0, 830.0}, {2400.25, 2700.5}};
    ASSERT_EQ(list->breaks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(list->breaks[i].first / fps, expected[i].first, 0.5 / fps + 1e-9) << i;
      EXPECT_NEAR(list->breaks[i].second / fps, expected[i].second, 0.5 / fps + 1e-9) << i;
    }
  }
}

// A TS whose video starts 1.44 s into the file's timeline and runs longer
// than its audio: frames are those of the video, counted from its first.
TEST(FrameListWriterTest, FramesCountOnTheVideosOwnTimeline) {
  AnalysisReport report = DemoLikeReport({25, 1, true});
  report.video = {true, 1.44, 494.92};
  report.commercial = {{195.29, 314.49, 119.2}};
  EXPECT_EQ(FrameListOf(report),
            "FILE PROCESSING COMPLETE 12373 FRAMES AT 2500\n"
            "-------------------\n"
            "4846\t7826\n");
  EXPECT_EQ(MarksOf(report),
            "0:00:00.01\n"
            "0:03:13.22\n"
            "0:05:13.02\n");
  report.videoFrames = 12375;  // a recording's own index says so
  EXPECT_EQ(test::ParseFrameList(FrameListOf(report))->frames, 12375);
}

TEST(FrameListWriterTest, NoBreakIsAHeaderAlone) {
  AnalysisReport report = DemoLikeReport({25, 1, false});
  report.commercial.clear();
  const auto list = test::ParseFrameList(FrameListOf(report));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->breaks.empty());
}

TEST(VdrMarksWriterTest, KeptPartsStartAtOddMarks) {
  EXPECT_EQ(MarksOf(DemoLikeReport({25, 1, true})),
            "0:00:00.01\n"
            "0:03:10.09\n"
            "0:05:09.14\n");
  AnalysisReport report = DemoLikeReport({25, 1, true});
  report.commercial = {{0.0, 60.0, 60.0}, {3600.0, 3725.52, 125.52}};
  EXPECT_EQ(MarksOf(report),
            "0:01:00.01\n"
            "1:00:00.01\n"
            "1:02:05.14\n")
      << "a recording that begins with a break starts with the end of it";
  report.commercial.clear();
  EXPECT_EQ(MarksOf(report), "") << "no break, nothing to cut";
}

TEST(VdrMarksWriterTest, PositionsReadBackToTheFramesWithinHalfAFrame) {
  for (const FrameRate rate : {FrameRate{25, 1, true}, FrameRate{30000, 1001, true},
                               FrameRate{50, 1, true}, FrameRate{24000, 1001, true}}) {
    AnalysisReport report = DemoLikeReport(rate);
    report.commercial = {
        {5000.04, 5100.0, 99.96}, {100.0, 250.0, 150.0}, {250.0, 400.0, 150.0}, {1.02, 2.5, 1.48}};
    const double fps = rate.PerSecond();
    const auto marks = test::ParseVdrMarks(MarksOf(report), fps);
    ASSERT_TRUE(marks) << MarksOf(report);
    // 0, then each joined break's start and end.
    const std::vector<double> expected = {0.0, 1.02, 2.5, 100.0, 400.0, 5000.04, 5100.0};
    ASSERT_EQ(marks->size(), expected.size()) << MarksOf(report);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR((*marks)[i] / fps, expected[i], 0.5 / fps + 1e-9) << i << " at " << fps;
    }
  }
}

// VDR numbers the frames within a second from 1 (its IndexToHMSF), and
// reads "0:00:00.00" as index -1.
TEST(VdrMarksWriterTest, FramesWithinTheSecondCountFromOne) {
  struct Case {
    long long index;
    FrameRate rate;
    const char* text;
  };
  for (const Case& c :
       {Case{0, {25, 1, true}, "0:00:00.01"}, Case{24, {25, 1, true}, "0:00:00.25"},
        Case{25, {25, 1, true}, "0:00:01.01"}, Case{90000, {25, 1, true}, "1:00:00.01"},
        Case{29, {30000, 1001, true}, "0:00:00.30"}, Case{30, {30000, 1001, true}, "0:00:01.01"},
        Case{107892, {30000, 1001, true}, "1:00:00.01"}}) {
    EXPECT_EQ(VdrPosition(c.index, c.rate), c.text) << c.index;
    const auto back = test::ParseVdrMarks(std::string(c.text) + "\n", c.rate.PerSecond());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(0), c.index) << c.text;
  }
}

}  // namespace
}  // namespace tessaly::cut
