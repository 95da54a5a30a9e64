// SPDX-License-Identifier: MIT
#include "session/analysis_session.h"

#include "tessaly/start_offset.h"

namespace tessaly {

AnalysisSession::AnalysisSession(std::unique_ptr<ICutAnalyzer> analyzer)
    : analyzer_(std::move(analyzer)) {}

AnalysisSession::~AnalysisSession() {
  analyzer_.reset();
}

void AnalysisSession::AcceptFormat(std::int32_t sampleRate, std::int32_t channels,
                                   std::int32_t bitsPerSample) {
  sampleRate_ = sampleRate;
  channels_ = channels;
  bitsPerSample_ = bitsPerSample;
  formatAccepted_ = true;
}

void AnalysisSession::BeginBuffer() {
  if (!formatAccepted_ || !analysisEnabled_ || analysisStarted_ || !analyzer_) return;
  // Init's status is not looked at: a refused format leaves the analyzer
  // uninitialised, and its buffer analyses then do nothing.
  analyzer_->Init(static_cast<std::uint32_t>(sampleRate_), channels_, bitsPerSample_);
  analysisStarted_ = true;
}

void AnalysisSession::AnalyseBuffer(const void* data, std::int64_t byteCount) {
  if (!formatAccepted_ || !analysisEnabled_ || !analysisStarted_ || !analyzer_) return;
  if (mode_ == kLevelAndChannelMode) {
    analyzer_->ProcessBuffer10(data, byteCount);
  } else if (mode_ == kLevelMode) {
    analyzer_->ProcessBuffer11(data, byteCount);
  }
}

bool AnalysisSession::FinishStream() {
  if (!analyzer_ || !analysisStarted_) return false;
  if (mode_ == kLevelAndChannelMode) {
    analyzer_->Finish10();
  } else if (mode_ == kLevelMode) {
    analyzer_->Finish11();
  } else {
    return false;
  }
  analysisStarted_ = false;
  analyzer_->Reset();
  return true;
}

std::int32_t AnalysisSession::GetParameter(std::int32_t id, std::int32_t& value) const {
  if (id == kEnableParameter) {
    value = analysisEnabled_ ? 1 : 0;
    return kStatusOk;
  }
  if (analyzer_) return analyzer_->GetParameter(id, &value);
  return kStatusOk;
}

std::int32_t AnalysisSession::SetParameter(std::int32_t id, std::int32_t value) {
  if (id == kEnableParameter) {
    analysisEnabled_ = value == 1;
    return kStatusOk;
  }
  if (id == kModeParameter) mode_ = value;
  if (analyzer_) return analyzer_->SetParameter(id, static_cast<std::uint32_t>(value));
  return kStatusOk;
}

bool AnalysisSession::RefreshResults() {
  if (!analyzer_) return false;
  analyzer_->GetResults(programmeCopy_, commercialCopy_);
  return true;
}

bool AnalysisSession::SetStartOffset(std::int64_t time) {
  if (!analyzer_) return false;
  analyzer_->SetStartOffset(KeptStartOffsetSeconds(time));
  return true;
}

bool AnalysisSession::SetFileName(const char* name) {
  if (!analyzer_) return false;
  analyzer_->SetFileName(name);
  return true;
}

}  // namespace tessaly
