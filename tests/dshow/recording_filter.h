// SPDX-License-Identifier: MIT
// An in-place filter for tests of the base classes: accepts one PCM format
// and records, in order, every overridable call it receives.
#pragma once

#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "dshow/streams.h"

// {9A7C2E15-4B3D-4F60-8E21-6D5B4C3A2F19}
DEFINE_GUID(CLSID_RecordingFilter, 0x9A7C2E15, 0x4B3D, 0x4F60, 0x8E, 0x21, 0x6D, 0x5B, 0x4C, 0x3A,
            0x2F, 0x19);

class CRecordingFilter final : public CTransInPlaceFilter {
 public:
  explicit CRecordingFilter(DWORD acceptedRate = 48000)
      : CTransInPlaceFilter(NAME("recording filter"), nullptr, CLSID_RecordingFilter, &hr_),
        acceptedRate_(acceptedRate) {}

  // The lock Stop holds while it waits for the streaming thread.
  CCritSec& FilterLock() { return filterLock_; }

  HRESULT CheckInputType(const CMediaType* type) override {
    Note("CheckInputType");
    if (*type->Type() != MEDIATYPE_Audio || type->FormatLength() < sizeof(WAVEFORMATEX)) {
      return E_INVALIDARG;
    }
    WAVEFORMATEX format;
    std::memcpy(&format, type->Format(), sizeof format);
    return format.nSamplesPerSec == acceptedRate_ ? S_OK : E_INVALIDARG;
  }
  HRESULT StartStreaming() override {
    Note("StartStreaming");
    return S_OK;
  }
  HRESULT StopStreaming() override {
    Note("StopStreaming");
    return S_OK;
  }
  HRESULT EndOfStream() override {
    Note("EndOfStream");
    return CTransInPlaceFilter::EndOfStream();
  }
  HRESULT Transform(IMediaSample* sample) override {
    std::lock_guard lock(mutex_);
    calls_.push_back("Transform");
    transformed_.push_back(sample);
    SampleTimes times;
    times.stamped = sample->GetTime(&times.start, &times.end) == S_OK;
    times_.push_back(times);
    return S_OK;
  }

  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The stream times of every transformed sample, in order.
  struct SampleTimes {
    bool stamped = false;  // GetTime gave both times
    REFERENCE_TIME start = 0;
    REFERENCE_TIME end = 0;
    friend bool operator==(const SampleTimes&, const SampleTimes&) = default;
    friend void PrintTo(const SampleTimes& times, std::ostream* out) {
      *out << (times.stamped ? "" : "unstamped ") << times.start << "-" << times.end;
    }
  };
  std::vector<SampleTimes> Times() const {
    std::lock_guard lock(mutex_);
    return times_;
  }
  std::vector<const void*> Transformed() const {
    std::lock_guard lock(mutex_);
    return transformed_;
  }
  int Count(const std::string& call) const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& made : calls_) count += made == call ? 1 : 0;
    return count;
  }

 private:
  void Note(const char* call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }

  HRESULT hr_ = S_OK;
  DWORD acceptedRate_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<const void*> transformed_;
  std::vector<SampleTimes> times_;
};
