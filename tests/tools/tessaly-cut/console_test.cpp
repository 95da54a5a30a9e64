// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tools/tessaly-cut/progress_line.h"

namespace tessaly::cut {
namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
class ManualClock {
 public:
  SteadyClock AsClock() {
    return [this] { return now_; };
  }
  void Advance(std::chrono::milliseconds step) { now_ += step; }

 private:
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
};

ConsoleSettings TerminalSettings(std::size_t columns = 81) {
  ConsoleSettings settings;
  settings.progress = true;
  settings.redrawInterval = 250ms;
  settings.columns = [columns] { return columns; };
  return settings;
}

TEST(FormatClockTest, MinutesAndHours) {
  EXPECT_EQ(FormatClock(0.0), "0:00");
  EXPECT_EQ(FormatClock(59.9), "0:59");
  EXPECT_EQ(FormatClock(245.0), "4:05");
  EXPECT_EQ(FormatClock(3723.0), "1:02:03");
  EXPECT_EQ(FormatClock(-3.0), "0:00");
}

// What each line holds as the width shrinks: the elapsed time goes first,
// then the speed, then the middle of the name; the share stays.
TEST(ProgressLineTest, FitsTheWidthDroppingWhatMattersLeast) {
  const InputProgress progress{"The News (2024-01-05 20.15).ts", 3600.0, 900.0, 10.0};
  struct Case {
    std::size_t columns;
    std::string line;
  };
  const std::vector<Case> cases = {
      {200, "The News (2024-01-05 20.15).ts   25%  90x  0:10 elapsed, 0:30 left"},
      {65, "The News (202...-05 20.15).ts   25%  90x  0:10 elapsed, 0:30 left"},
      {40, "The News....15).ts   25%  90x  0:30 left"},
      {20, "The Ne...5).ts   25%"},
      {6, "Th...s"},
  };
  for (const Case& c : cases) {
    const std::string line = InputProgressLine(progress, c.columns);
    EXPECT_EQ(line, c.line) << c.columns;
    EXPECT_LE(TextColumns(line), c.columns);
  }
}

TEST(ProgressLineTest, ANameIsCutBetweenCharacters) {
  const InputProgress progress{"Nachrichten \xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC.ts", 100.0,
                               50.0, 1.0};
  const std::string line = InputProgressLine(progress, 22);
  EXPECT_EQ(line, "Nachric...\xC3\xBC\xC3\xBC\xC3\xBC.ts   50%");
  EXPECT_EQ(TextColumns(line), 22u);
}

TEST(ProgressLineTest, SpeedAndTimeLeftAreShownOnceMeasured) {
  struct Case {
    const char* name;
    double duration;
    double processed;
    double elapsed;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"rec.ts", 3600.0, 0.0, 0.0, "rec.ts    0%  starting  0:00 elapsed"},
      {"rec.ts", 3600.0, 30.0, 0.5, "rec.ts    0%  60x  0:00 elapsed, 0:59 left"},
      {"rec.ts", 100.0, 2.0, 0.8, "rec.ts    2%  2.5x  0:00 elapsed, 0:39 left"},
      {"pipe", 0.0, 30.0, 1.0, "pipe  0:30 of audio  30x  0:01 elapsed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InputProgressLine({c.name, c.duration, c.processed, c.elapsed}, 200), c.line);
  }
}

TEST(ProgressLineTest, TheRunLineCountsInputsAndShares) {
  const RunProgress run{.inputs = 10,
                        .finished = 3,
                        .runningShare = 1.5,
                        .processedSeconds = 7200.0,
                        .elapsedSeconds = 90.0};
  EXPECT_EQ(RunProgressLine(run, 200), "total  3 of 10 done   45%  80x  1:30 elapsed, 1:50 left");
  EXPECT_EQ(RunProgressLine(run, 40), "total  3 of 10 done   45%  1:50 left");
  EXPECT_EQ(RunProgressLine(run, 20), "total  3/10");
}

TEST(ConsoleTest, NoProgressWhenNotATerminalOrQuiet) {
  std::ostringstream out;
  ManualClock clock;
  Console console(out, ConsoleSettings{}, clock.AsClock());
  console.ExpectInputs(2);
  console.BeginProgress(0, "rec.ts", 100.0);
  clock.Advance(1s);
  console.UpdateProgress(0, 50.0);
  console.EndProgress(0);
  console.InputFinished();
  EXPECT_EQ(out.str(), "");
  console.Message("tessaly-cut: rec.ts: resampling 32000 Hz to 48000 Hz");
  EXPECT_EQ(out.str(), "tessaly-cut: rec.ts: resampling 32000 Hz to 48000 Hz\n");
}

TEST(ConsoleTest, RedrawsOnlyAFewTimesASecondAndOnlyWhenTheTextChanges) {
  std::ostringstream out;
  ManualClock clock;
  Console console(out, TerminalSettings(), clock.AsClock());
  console.BeginProgress(0, "rec.ts", 100.0);
  EXPECT_EQ(out.str(), "\r\033[Krec.ts    0%  starting  0:00 elapsed");
  out.str("");
  clock.Advance(100ms);
  console.UpdateProgress(0, 10.0);
  EXPECT_EQ(out.str(), "") << "within the redraw interval";
  clock.Advance(200ms);
  console.UpdateProgress(0, 10.0);
  EXPECT_EQ(out.str(), "\r\033[Krec.ts   10%  33x  0:00 elapsed, 0:02 left");
  out.str("");
  clock.Advance(10ms);
  console.Redraw();
  EXPECT_EQ(out.str(), "\r\033[Krec.ts   10%  32x  0:00 elapsed, 0:02 left")
      << "within the interval, as after a resize";
}

TEST(ConsoleTest, OneLinePerRunningInputAndOneForTheRun) {
  std::ostringstream out;
  ManualClock clock;
  Console console(out, TerminalSettings(), clock.AsClock());
  console.ExpectInputs(3);
  console.BeginProgress(0, "a.ts", 100.0);
  EXPECT_EQ(out.str(),
            "\r\033[Ka.ts    0%  starting  0:00 elapsed\n"
            "total  0 of 3 done    0%  0:00 elapsed");
  out.str("");
  console.BeginProgress(1, "b.ts", 0.0);
  // Back up one line, erase both, draw three.
  EXPECT_EQ(out.str(),
            "\r\033[1A\033[Ja.ts    0%  starting  0:00 elapsed\nb.ts  0:00 of audio  0:00 elapsed\n"
            "total  0 of 3 done    0%  0:00 elapsed");
  out.str("");
  console.Message("a note");
  EXPECT_EQ(out.str(),
            "\r\033[2A\033[Ja note\n\r\033[Ka.ts    0%  starting  0:00 elapsed\n"
            "b.ts  0:00 of audio  0:00 elapsed\ntotal  0 of 3 done    0%  0:00 elapsed");
  out.str("");
  console.EndProgress(0);
  console.EndProgress(1);
  EXPECT_EQ(out.str(),
            "\r\033[2A\033[J\r\033[Kb.ts  0:00 of audio  0:00 elapsed\n"
            "total  0 of 3 done    0%  0:00 elapsed\r\033[1A\033[J");
  out.str("");
  console.UpdateProgress(0, 50.0);
  EXPECT_EQ(out.str(), "") << "an ended input draws nothing";
}

// The terminal's width is asked at every redraw, so that a resize shows at
// the next one.
TEST(ConsoleTest, EveryLineFitsTheWidthOfTheMoment) {
  std::ostringstream out;
  ManualClock clock;
  std::size_t columns = 200;
  ConsoleSettings settings = TerminalSettings();
  settings.columns = [&columns] { return columns; };
  Console console(out, settings, clock.AsClock());
  console.ExpectInputs(2);
  console.BeginProgress(0, "A recording with a long name, 2024-01-05.ts", 3600.0);
  clock.Advance(2s);
  console.UpdateProgress(0, 100.0);
  for (const std::size_t width : {40u, 80u, 200u}) {
    columns = width;
    out.str("");
    console.Redraw();
    std::string text = out.str();
    text.erase(0, text.find('J') + 1);
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      EXPECT_LT(TextColumns(line), width) << line;
      EXPECT_NE(line.find('%'), std::string::npos) << line;
    }
    EXPECT_EQ(count, 2) << width;
    clock.Advance(1s);
  }
}

}  // namespace
}  // namespace tessaly::cut
