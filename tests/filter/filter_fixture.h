// SPDX-License-Identifier: MIT
// Shared pieces of the filter tests: a filter around a fake analyzer, media
// samples made by hand, and the media types the filter is offered.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "com/ComPtr.h"
#include "filter/CCutAnalyzerFilter.h"
#include "graph/audio_graph.h"
#include "tests/filter/fake_analyzer.h"

namespace tessaly::test {

// A hang guard only; the streams of these tests take milliseconds.
inline constexpr std::chrono::seconds kStreamGuard{120};

inline CMediaType PcmType(DWORD rate, WORD channels, WORD bits) {
  return dshow::MakePcmMediaType(rate, channels, bits);
}

// A filter driving a FakeAnalyzer, held by its IBaseFilter.
class FakeAnalyzerFilter {
 public:
  FakeAnalyzerFilter() : journal(std::make_shared<AnalyzerJournal>()) {
    HRESULT hr = S_OK;
    raw = new CCutAnalyzerFilter(nullptr, &hr, std::make_unique<FakeAnalyzer>(journal));
    object = com::ComPtr<IBaseFilter>(raw);
    EXPECT_EQ(object->QueryInterface(IID_ICutAnalyzerControl, control.ReceiveVoid()), S_OK);
  }

  std::shared_ptr<AnalyzerJournal> journal;
  CCutAnalyzerFilter* raw;
  com::ComPtr<IBaseFilter> object;
  com::ComPtr<ICutAnalyzerControl> control;
};

// Media samples of a fixed size from an allocator of their own.
class SampleMaker {
 public:
  explicit SampleMaker(LONG size = 4096) {
    allocator_ = com::ComPtr<IMemAllocator>::Adopt(CMemAllocator::Create());
    ALLOCATOR_PROPERTIES request{4, size, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    EXPECT_EQ(allocator_->SetProperties(&request, &actual), S_OK);
    EXPECT_EQ(allocator_->Commit(), S_OK);
  }

  // A sample holding `bytes` bytes of a fixed pattern.
  com::ComPtr<IMediaSample> Make(LONG bytes) {
    com::ComPtr<IMediaSample> sample;
    EXPECT_EQ(allocator_->GetBuffer(sample.Receive(), nullptr, nullptr, 0), S_OK);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    for (LONG i = 0; i < bytes; ++i) data[i] = static_cast<BYTE>(i * 31 + 7);
    sample->SetActualDataLength(bytes);
    return sample;
  }

 private:
  com::ComPtr<IMemAllocator> allocator_;
};

inline std::vector<std::uint8_t> BytesOf(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes(samples.size() * sizeof(std::int16_t));
  if (!bytes.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

}  // namespace tessaly::test
