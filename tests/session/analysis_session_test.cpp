// SPDX-License-Identifier: MIT
// The lifecycle rules every host shares, without any host around them: when
// the analysis starts, what it is fed, and that a stream finishes once.
#include "session/analysis_session.h"

#include <gtest/gtest.h>

#include "tests/filter/fake_analyzer.h"

namespace tessaly::test {
namespace {

class Session : public ::testing::Test {
 protected:
  std::shared_ptr<AnalyzerJournal> journal = std::make_shared<AnalyzerJournal>();
  AnalysisSession session{std::make_unique<FakeAnalyzer>(journal)};
  const std::int16_t samples[8] = {};

  void Buffer() {
    session.BeginBuffer();
    session.AnalyseBuffer(samples, sizeof samples);
  }
};

TEST_F(Session, NothingStartsWithoutAnAcceptedFormatAndTheEnableSwitch) {
  Buffer();  // neither
  session.SetParameter(AnalysisSession::kEnableParameter, 1);
  Buffer();  // no format yet
  EXPECT_TRUE(journal->calls.empty());
  session.SetParameter(AnalysisSession::kEnableParameter, 2);  // only 1 enables
  session.AcceptFormat(44100, 2, 16);
  Buffer();
  EXPECT_TRUE(journal->calls.empty());
  EXPECT_FALSE(session.FinishStream());

  session.SetParameter(AnalysisSession::kEnableParameter, 1);
  Buffer();
  Buffer();
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"Init", "Process10", "Process10"}));
  EXPECT_EQ(journal->initRate, 44100u);
}

TEST_F(Session, AStreamFinishesOnceByTheModeInForceAndTheNextStartsAfresh) {
  session.SetParameter(AnalysisSession::kEnableParameter, 1);
  session.AcceptFormat(48000, 2, 16);
  Buffer();
  session.SetParameter(AnalysisSession::kModeParameter, 11);
  Buffer();
  EXPECT_TRUE(session.FinishStream());
  EXPECT_FALSE(session.FinishStream());  // end of stream, then stop
  Buffer();
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"Init", "Process10", "Process11", "Finish11",
                                                      "Reset", "Init", "Process11"}));
}

TEST_F(Session, AModeWithoutAnalysisFeedsNothingAndKeepsTheStreamOpen) {
  session.SetParameter(AnalysisSession::kEnableParameter, 1);
  session.AcceptFormat(48000, 2, 16);
  session.SetParameter(AnalysisSession::kModeParameter, 12);
  Buffer();
  EXPECT_FALSE(session.FinishStream());
  EXPECT_TRUE(session.AnalysisStarted());
  session.SetParameter(AnalysisSession::kModeParameter, 10);
  EXPECT_TRUE(session.FinishStream());
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"Init", "Finish10", "Reset"}));
}

TEST_F(Session, AfterReleaseOnlyTheSwitchAndTheCopiesRemain) {
  journal->commercial = {ResultRecord{1.0, 2.0, 1.0}};
  ASSERT_TRUE(session.RefreshResults());
  session.ReleaseAnalyzer();
  EXPECT_TRUE(journal->destroyed);
  EXPECT_FALSE(session.RefreshResults());
  EXPECT_FALSE(session.SetStartOffset(10'000'000));
  EXPECT_FALSE(session.SetFileName("x"));
  EXPECT_EQ(session.CommercialCopy().size(), 1u);
  std::int32_t value = 77;
  session.GetParameter(ParameterNumber(ParameterId::kStateSmoothingSpan), value);
  EXPECT_EQ(value, 77);
  session.SetParameter(AnalysisSession::kEnableParameter, 1);
  session.GetParameter(AnalysisSession::kEnableParameter, value);
  EXPECT_EQ(value, 1);
}

}  // namespace
}  // namespace tessaly::test
