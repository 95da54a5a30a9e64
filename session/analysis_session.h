// SPDX-License-Identifier: MIT
// The rules by which a host carries one analyzer through the streams that
// pass it: the analysis starts on a stream's first buffer once a format is
// accepted and analysis is enabled, every buffer is handed over by the mode
// in force, and end of stream or a stop finishes and resets it once. Also the
// host's control surface: the enable switch, the mode the host drives, the
// analyzer's parameters, the start offset and copies of the results.
//
// The DirectShow filter and the GStreamer element both sit on this class, so
// the two hosts cannot drift apart. It takes no lock: the host serialises the
// calls (a filter under its receive lock, the element under its own mutex).
#pragma once

#include <cstdint>
#include <memory>

#include "analyzer/ICutAnalyzer.h"
#include "analyzer/parameter_ids.h"

namespace tessaly {

class AnalysisSession {
 public:
  // The ids the session keeps itself; every other id belongs to the analyzer.
  // 1 enables, anything else disables
  static constexpr std::int32_t kEnableParameter = ParameterNumber(ParameterId::kAnalysisEnabled);
  // the mode the host drives
  static constexpr std::int32_t kModeParameter = ParameterNumber(ParameterId::kMode);
  // The modes with a buffer analysis and a finish pass.
  static constexpr std::int32_t kLevelAndChannelMode = 10;
  static constexpr std::int32_t kLevelMode = 11;

  // `analyzer` may be null: the host then only passes audio through.
  explicit AnalysisSession(std::unique_ptr<ICutAnalyzer> analyzer);
  // The analyzer goes first, then the result copies.
  ~AnalysisSession();
  AnalysisSession(AnalysisSession&&) noexcept = default;
  AnalysisSession& operator=(AnalysisSession&&) noexcept = default;

  // --- Streaming side

  // The stream format the host has accepted. Until one is, nothing is analysed.
  void AcceptFormat(std::int32_t sampleRate, std::int32_t channels, std::int32_t bitsPerSample);
  // Called for each buffer before its data is looked at: initialises the
  // analyzer when this buffer starts a stream.
  void BeginBuffer();
  // Hands the buffer's bytes to the analysis in progress, by the mode.
  void AnalyseBuffer(const void* data, std::int64_t byteCount);
  // End of stream or stop: finishes and resets the analysis by the mode in
  // force. True when a finish pass ran (at most once per stream; never in a
  // mode without one, where the analysis stays open).
  bool FinishStream();

  // --- Control side

  bool HasAnalyzer() const { return analyzer_ != nullptr; }
  bool AnalysisEnabled() const { return analysisEnabled_; }
  bool AnalysisStarted() const { return analysisStarted_; }
  std::int32_t Mode() const { return mode_; }

  // Writes the parameter through `value`; without an analyzer only the enable
  // switch is known and `value` is left alone for the others.
  std::int32_t GetParameter(std::int32_t id, std::int32_t& value) const;
  // The enable switch is kept here; the mode is kept here (whatever its value)
  // and passed on; the analyzer reads every value as unsigned.
  std::int32_t SetParameter(std::int32_t id, std::int32_t value);

  // Replaces the copies of both lists by the analyzer's current results;
  // false without an analyzer.
  bool RefreshResults();
  const ResultList& ProgrammeCopy() const { return programmeCopy_; }
  const ResultList& CommercialCopy() const { return commercialCopy_; }

  // From then on audio only passes through; the copies stay.
  void ReleaseAnalyzer() { analyzer_.reset(); }

  // `time` in 100-ns units, kept as tessaly/start_offset.h says; false
  // without an analyzer.
  bool SetStartOffset(std::int64_t time);

  // False without an analyzer; a name the analyzer refuses is its own affair.
  bool SetFileName(const char* name);

 private:
  std::unique_ptr<ICutAnalyzer> analyzer_;
  bool analysisEnabled_ = false;
  bool analysisStarted_ = false;  // from Init until the next finish and reset
  bool formatAccepted_ = false;
  std::int32_t sampleRate_ = 48000;
  std::int32_t channels_ = 0;
  std::int32_t bitsPerSample_ = 16;
  std::int32_t mode_ = kLevelAndChannelMode;
  ResultList programmeCopy_;
  ResultList commercialCopy_;
};

}  // namespace tessaly
