// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/console.h"

#include <gtest/gtest.h>

#include <sstream>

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

ConsoleSettings TerminalSettings() {
  ConsoleSettings settings;
  settings.progress = true;
  settings.redrawInterval = 250ms;
  return settings;
}

TEST(FormatClockTest, MinutesAndHours) {
  EXPECT_EQ(FormatClock(0.0), "0:00");
  EXPECT_EQ(FormatClock(59.9), "0:59");
  EXPECT_EQ(FormatClock(245.0), "4:05");
  EXPECT_EQ(FormatClock(3723.0), "1:02:03");
  EXPECT_EQ(FormatClock(-3.0), "0:00");
}

TEST(ConsoleTest, NoProgressWhenNotATerminalOrQuiet) {
  std::ostringstream out;
  ManualClock clock;
  Console console(out, ConsoleSettings{}, clock.AsClock());
  console.BeginProgress(0, "rec.ts", 100.0);
  clock.Advance(1s);
  console.UpdateProgress(0, 50.0);
  console.EndProgress(0);
  EXPECT_EQ(out.str(), "");
  console.Message("tessaly-cut: rec.ts: resampling 32000 Hz to 48000 Hz");
  EXPECT_EQ(out.str(), "tessaly-cut: rec.ts: resampling 32000 Hz to 48000 Hz\n");
}

TEST(ConsoleTest, ProgressShowsPercentSpeedElapsedAndRemaining) {
  std::ostringstream out;
  ManualClock clock;
  Console console(out, TerminalSettings(), clock.AsClock());
  console.BeginProgress(0, "rec.ts", 3600.0);
  EXPECT_EQ(out.str(), "\r\033[Krec.ts    0%  0x  0:00 elapsed, 0:00 left");
  out.str("");
  clock.Advance(10s);
  console.UpdateProgress(0, 900.0);  // 90x real time, a quarter done
  EXPECT_EQ(out.str(), "\r\033[Krec.ts   25%  90x  0:10 elapsed, 0:30 left");
}

TEST(ConsoleTest, RedrawsOnlyAFewTimesASecond) {
  std::ostringstream out;
  ManualClock clock;
  Console console(out, TerminalSettings(), clock.AsClock());
  console.BeginProgress(0, "rec.ts", 100.0);
  out.str("");
  clock.Advance(100ms);
  console.UpdateProgress(0, 10.0);
  EXPECT_EQ(out.str(), "") << "within the redraw interval";
  clock.Advance(200ms);
  console.UpdateProgress(0, 10.0);
  EXPECT_EQ(out.str(), "\r\033[Krec.ts   10%  33x  0:00 elapsed, 0:02 left");
}

TEST(ConsoleTest, RedrawsOnlyWhenTheTextChanges) {
  std::ostringstream out;
  ManualClock clock;
  Console console(out, TerminalSettings(), clock.AsClock());
  console.BeginProgress(0, "rec.ts", 100.0);
  out.str("");
  clock.Advance(300ms);
  console.UpdateProgress(0, 0.0);
  EXPECT_EQ(out.str(), "");
  clock.Advance(300ms);
  console.UpdateProgress(0, 1.0);
  EXPECT_NE(out.str(), "");
}

TEST(ConsoleTest, MessagesEraseTheLineAndEndErasesIt) {
  std::ostringstream out;
  ManualClock clock;
  Console console(out, TerminalSettings(), clock.AsClock());
  console.BeginProgress(0, "rec.ts", 100.0);
  out.str("");
  console.Message("a note");
  EXPECT_EQ(out.str(), "\r\033[Ka note\n\r\033[Krec.ts    0%  0x  0:00 elapsed, 0:00 left");
  out.str("");
  console.EndProgress(0);
  EXPECT_EQ(out.str(), "\r\033[K");
  out.str("");
  console.UpdateProgress(0, 50.0);
  EXPECT_EQ(out.str(), "") << "an ended input draws nothing";
}

TEST(ConsoleTest, SeveralRunningInputsShareTheLine) {
  std::ostringstream out;
  ManualClock clock;
  ConsoleSettings settings = TerminalSettings();
  settings.width = 200;
  Console console(out, settings, clock.AsClock());
  console.BeginProgress(0, "a.ts", 100.0);
  clock.Advance(1s);
  console.BeginProgress(1, "b.ts", 0.0);
  clock.Advance(1s);
  console.UpdateProgress(1, 30.0);
  const std::string text = out.str();
  const std::string last = text.substr(text.rfind("\r\033[K") + 4);
  EXPECT_EQ(last,
            "a.ts    0%  0x  0:02 elapsed, 0:00 left  |  b.ts  0:30 of audio  30x  0:01 elapsed");
}

}  // namespace
}  // namespace tessaly::cut
