// SPDX-License-Identifier: MIT
#include "tools/formats/result_writers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "tests/tools/result_parsers.h"

namespace tessaly::cut {
namespace {

AnalysisReport SampleReport() {
  AnalysisReport report;
  report.input = "rec.ts";
  report.sampleRate = 48000;
  report.durationSeconds = 489.8;
  report.mode = 10;
  report.programme = {{0.0, 190.3, 190.3}, {309.5, 489.0, 179.5}};
  report.commercial = {{190.3, 309.5, 119.2}};
  return report;
}

template <typename Write>
std::string Written(Write write) {
  std::ostringstream out;
  write(out);
  return out.str();
}

TEST(FormatDoubleTest, ShortestTextThatReadsBack) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c :
       {Case{0.0, "0"}, Case{1.0, "1"}, Case{190.3, "190.3"}, Case{0.1, "0.1"}, Case{-2.5, "-2.5"},
        Case{1.0 / 3.0, "0.3333333333333333"}, Case{5e-324, "5e-324"}, Case{1e21, "1e+21"}}) {
    EXPECT_EQ(FormatDouble(c.value), c.text);
  }
  for (const double value : {1.0 / 3.0, 2.0 / 3.0, 190.41 + 119.0, 1e-300, 5e-324, 123456789.125,
                             1e21, std::numeric_limits<double>::max(), 0.1 + 0.2}) {
    const std::string text = FormatDouble(value);
    double back = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, value) << text;
  }
}

TEST(FormatDoubleTest, NonFiniteBecomesNull) {
  EXPECT_EQ(FormatDouble(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(FormatDouble(std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonWriterTest, ExactLayout) {
  EXPECT_EQ(
      Written([](std::ostream& out) { WriteJson(out, SampleReport()); }),
      "{\"input\": \"rec.ts\", \"sampleRate\": 48000, \"durationSeconds\": 489.8, \"mode\": 10, "
      "\"programme\": [{\"start\": 0, \"end\": 190.3, \"length\": 190.3}, "
      "{\"start\": 309.5, \"end\": 489, \"length\": 179.5}], "
      "\"commercial\": [{\"start\": 190.3, \"end\": 309.5, \"length\": 119.2}]}\n");
}

TEST(JsonWriterTest, EmptyListsAndEscapedInput) {
  AnalysisReport report;
  report.input = "a \"quoted\"\\name\n\x01.ts";
  report.sampleRate = 44100;
  report.mode = 11;
  const std::string text = Written([&](std::ostream& out) { WriteJson(out, report); });
  EXPECT_EQ(text,
            "{\"input\": \"a \\\"quoted\\\"\\\\name\\n\\u0001.ts\", \"sampleRate\": 44100, "
            "\"durationSeconds\": 0, "
            "\"mode\": 11, \"programme\": [], \"commercial\": []}\n");
  const auto parsed = test::ParseJsonReport(text.substr(0, text.size() - 1));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, report);
}

TEST(JsonWriterTest, ANameThatIsNotUtf8IsReplacedAndSpelledInBytes) {
  AnalysisReport report = SampleReport();
  report.input = "caf\xE9 \xC3\xA9.ts";
  const std::string text = Written([&](std::ostream& out) { WriteJson(out, report); });
  EXPECT_EQ(text.rfind("{\"input\": \"caf\xEF\xBF\xBD \xC3\xA9.ts\", "
                       "\"inputBytes\": \"636166e920c3a92e7473\", \"sampleRate\": 48000, ",
                       0),
            0u)
      << text;
  const auto parsed = test::ParseJsonReport(text.substr(0, text.size() - 1));
  ASSERT_TRUE(parsed) << text;
  EXPECT_EQ(*parsed, report);
  // A valid name has no inputBytes.
  report.input = "caf\xC3\xA9.ts";
  EXPECT_EQ(Written([&](std::ostream& out) { WriteJson(out, report); }).find("inputBytes"),
            std::string::npos);
}

TEST(JsonWriterTest, ParsesBackToTheSameDoubles) {
  AnalysisReport report = SampleReport();
  report.durationSeconds = 1.0 / 3.0;
  report.programme.push_back({1e-7, 2.0 / 3.0, 0.1 + 0.2});
  report.commercial.push_back({12345.678901234567, 99999.99999999999, 5e-324});
  const std::string text = Written([&](std::ostream& out) { WriteJson(out, report); });
  ASSERT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one object, one line";
  const auto parsed = test::ParseJsonReport(text.substr(0, text.size() - 1));
  ASSERT_TRUE(parsed) << text;
  EXPECT_EQ(*parsed, report);
}

TEST(EdlWriterTest, OneTabSeparatedLinePerCommercialInTimeOrder) {
  AnalysisReport report = SampleReport();
  report.commercial = {{600.5, 700.25, 99.75}, {190.3, 309.5, 119.2}};
  for (const int action : {3, 0}) {
    const std::string text = Written([&](std::ostream& out) { WriteEdl(out, report, action); });
    EXPECT_EQ(text, "190.30\t309.50\t" + std::to_string(action) + "\n600.50\t700.25\t" +
                        std::to_string(action) + "\n");
    const auto lines = test::ParseEdl(text);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[1].start, 600.5);
    EXPECT_EQ((*lines)[1].end, 700.25);
    EXPECT_EQ((*lines)[1].action, action);
  }
}

TEST(EdlWriterTest, NoCommercialsNoLines) {
  AnalysisReport report = SampleReport();
  report.commercial.clear();
  EXPECT_EQ(Written([&](std::ostream& out) { WriteEdl(out, report, 3); }), "");
}

TEST(FfmetadataWriterTest, ChaptersInTimeOrderWithTitles) {
  const std::string text = Written([](std::ostream& out) { WriteFfmetadata(out, SampleReport()); });
  const auto chapters = test::ParseFfmetadata(text);
  ASSERT_TRUE(chapters) << text;
  ASSERT_EQ(chapters->size(), 3u);
  const std::vector<std::tuple<long long, long long, std::string>> expected = {
      {0, 190300, "Programme"}, {190300, 309500, "Commercial"}, {309500, 489000, "Programme"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*chapters)[i].startMs, std::get<0>(expected[i]));
    EXPECT_EQ((*chapters)[i].endMs, std::get<1>(expected[i]));
    EXPECT_EQ((*chapters)[i].title, std::get<2>(expected[i]));
  }
}

TEST(FfmetadataWriterTest, RoundsToMillisecondsAndClampsNegativeTimes) {
  AnalysisReport report;
  report.input = "x=y;z#.ts";
  report.programme = {{-0.3, 10.0004, 10.3004}};
  report.commercial = {{10.0006, 20.0, 10.0}};
  const std::string text = Written([&](std::ostream& out) { WriteFfmetadata(out, report); });
  EXPECT_NE(text.find("comment=commercial breaks of x\\=y\\;z\\#.ts found by tessaly-cut\n"),
            std::string::npos);
  const auto chapters = test::ParseFfmetadata(text);
  ASSERT_TRUE(chapters) << text;
  ASSERT_EQ(chapters->size(), 2u);
  EXPECT_EQ((*chapters)[0].startMs, 0);
  EXPECT_EQ((*chapters)[0].endMs, 10000);
  EXPECT_EQ((*chapters)[1].startMs, 10001);
}

// With no break found, chapters and rows show the whole recording as
// programme (from the start offset on), while JSON and EDL keep the empty
// lists the filter returned.
TEST(NoBreakFoundTest, ChaptersAndRowsShowTheWholeRecordingAsProgramme) {
  AnalysisReport report;
  report.input = "quiet.ts";
  report.sampleRate = 48000;
  report.durationSeconds = 60.5;
  for (const double offset : {0.0, 2.5}) {
    report.startOffsetSeconds = offset;
    const auto chapters =
        test::ParseFfmetadata(Written([&](std::ostream& out) { WriteFfmetadata(out, report); }));
    ASSERT_TRUE(chapters);
    ASSERT_EQ(chapters->size(), 1u);
    EXPECT_EQ((*chapters)[0].title, "Programme");
    EXPECT_EQ((*chapters)[0].startMs, std::llround(offset * 1000));
    EXPECT_EQ((*chapters)[0].endMs, std::llround((offset + 60.5) * 1000));

    const auto rows = test::ParseCsv(Written([&](std::ostream& out) {
      WriteReport(out, OutputFormat::kCsv, report, WriterSettings{});
    }));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].list, "programme");
    EXPECT_EQ((*rows)[0].start, offset);
    EXPECT_EQ((*rows)[0].end, offset + 60.5);
    EXPECT_EQ((*rows)[0].length, 60.5);

    const std::string json = Written([&](std::ostream& out) { WriteJson(out, report); });
    EXPECT_NE(json.find("\"programme\": [], \"commercial\": []}"), std::string::npos) << json;
    EXPECT_EQ(Written([&](std::ostream& out) { WriteEdl(out, report, 3); }), "");
  }
}

TEST(CsvWriterTest, ANameThatIsNotUtf8GetsReplacementCharacters) {
  AnalysisReport report = SampleReport();
  report.input = "caf\xE9,.ts";
  const auto rows = test::ParseCsv(Written(
      [&](std::ostream& out) { WriteReport(out, OutputFormat::kCsv, report, WriterSettings{}); }));
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].input, "caf\xEF\xBF\xBD,.ts");
}

TEST(CsvWriterTest, HeaderRowsAndQuoting) {
  AnalysisReport report = SampleReport();
  report.input = "my, \"best\" show.ts";
  WriterSettings settings;
  const std::string text =
      Written([&](std::ostream& out) { WriteReport(out, OutputFormat::kCsv, report, settings); });
  EXPECT_EQ(text,
            "input,list,start,end,length\n"
            "\"my, \"\"best\"\" show.ts\",programme,0.000,190.300,190.300\n"
            "\"my, \"\"best\"\" show.ts\",commercial,190.300,309.500,119.200\n"
            "\"my, \"\"best\"\" show.ts\",programme,309.500,489.000,179.500\n");
  const auto rows = test::ParseCsv(text);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[1].input, report.input);
  EXPECT_EQ((*rows)[1].list, "commercial");
  EXPECT_EQ((*rows)[1].length, 119.2);

  settings.csvHeader = false;
  const std::string continued =
      Written([&](std::ostream& out) { WriteReport(out, OutputFormat::kCsv, report, settings); });
  EXPECT_EQ(continued.find("input,list"), std::string::npos);
}

}  // namespace
}  // namespace tessaly::cut
